// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "pianoroll/TimedMelody.h"
#include "sound/ToneOutput.h"
#include "workbench/CompositionReport.h"
#include "workbench/MelodyTargets.h"

class FollowedPlay;

// What the melody view shows: the melody that the windows played, composed or
// read last, and while one plays the note heard now. The windows' handlers
// tell it; it lives whether or not a view is open, so that a view opened
// later shows what came last.
class MelodyViewState : public QObject {
    Q_OBJECT

  public:
    static MelodyViewState& Instance();

    const TimedMelody& Melody() const { return melody_; }
    // Why each note is what it is, for a melody just composed; null otherwise.
    const CompositionReport* Report() const { return report_ ? &*report_ : nullptr; }
    // The index in Melody().notes of the note heard now, while a melody plays.
    std::optional<std::size_t> HeardNote() const { return heardNote_; }
    // Counts up at every change of the melody or its report, not of the note.
    std::uint64_t Generation() const { return generation_; }
    // True while a melody plays in silence: without a sound device its time
    // runs, and its notes are lit, but nothing is heard.
    bool PlayingInSilence() const { return silent_; }

    // A melody read back or composed.
    void Show(TimedMelody melody);
    void ShowComposed(TimedMelody melody, CompositionReport report);
    // The melody composed last with its report, or what the state holds
    // where nothing has been composed in this run; where that has no notes,
    // that nothing has been composed yet.
    void ShowNew(const MelodyState& state);

    // Reads the heard request of the command playing now, if any; the pump of
    // the play commands calls it.
    void FollowPlayback();

    // Forgets everything shown, as at the program's start (for tests).
    void Reset();

  signals:
    void Changed();

  private:
    friend class FollowedPlay;
    MelodyViewState();
    void Set(const TimedMelody& melody, const CompositionReport* report,
             std::optional<std::size_t> heardNote, bool always = false);
    void SetSilent(bool silent);

    TimedMelody melody_;
    std::optional<CompositionReport> report_;
    std::optional<std::size_t> heardNote_;
    std::optional<TimedMelody> composed_; // the melody composed last, as composed
    std::optional<CompositionReport> composedReport_;
    FollowedPlay* playing_ = nullptr;
    bool silent_ = false;
    std::uint64_t generation_ = 1;
};

// One play command as the view follows it: put between the players and the
// command's output for the command's length. It shows the first of the
// melodies at once, and then whichever the heard request belongs to, with
// the heard note. melodyNow tells, at each request the players make, which
// of the melodies (0, 1, ...) that request belongs to.
class FollowedPlay : public ToneOutput {
  public:
    FollowedPlay(ToneOutput& output, std::vector<TimedMelody> melodies,
                 std::function<int()> melodyNow = {}, const CompositionReport* report = nullptr);
    // The melody composed last, with why each note is what it is (see
    // MelodyViewState::ShowNew).
    static FollowedPlay OfNewMelody(ToneOutput& output, const MelodyState& state);
    // The target's melodies as TimedTarget gives them: a new melody with its
    // report, the BESM-4 sequence each melody as the sequence comes to it.
    static FollowedPlay OfTarget(ToneOutput& output, const MelodyState& state, MelodyTarget target);
    ~FollowedPlay() override;
    FollowedPlay(const FollowedPlay&) = delete;
    FollowedPlay& operator=(const FollowedPlay&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;
    bool Stopped() const override { return output_.Stopped(); }
    PlaybackPosition* Position() override { return output_.Position(); }
    bool PlaysInSilence() const override { return output_.PlaysInSilence(); }

    // Where request index `request` falls: its melody and its note there.
    struct Heard {
        std::size_t melody = 0;
        std::optional<std::size_t> note;
    };
    std::optional<Heard> PlaceOf(std::size_t request) const;

  private:
    friend class MelodyViewState;
    void Add(std::uint32_t durationMs);
    void Follow();

    ToneOutput& output_;
    std::vector<TimedMelody> melodies_;
    std::function<int()> melodyNow_;
    std::optional<CompositionReport> report_;
    // Per request: its melody and its start from that melody's first request.
    struct Place {
        std::size_t melody;
        std::uint64_t startMs;
    };
    std::vector<Place> places_;
    std::vector<std::uint64_t> elapsedMs_; // per melody, the requests made so far
    std::size_t shownMelody_ = 0;
};

// A play button of the windows: holds the program while the target plays on
// the tone output, the melody view following it.
void PlayFollowed(MelodyState& state, MelodyTarget target);
