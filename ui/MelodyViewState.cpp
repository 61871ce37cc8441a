// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MelodyViewState.h"

#include <algorithm>

#include "pianoroll/RollLayout.h"
#include "sound/PlaybackPosition.h"
#include "texts/Language.h"
#include "ui/toolkit/Playback.h"

// Holds the melody on view and moves it along with playback. A FollowedPlay stands between the
// players and the real output: it notes where each Tone or Rest falls in its melody, then passes
// it on. The playback pump calls FollowPlayback, and the registered FollowedPlay turns the heard
// request's index into a melody and note for Set, which emits Changed if something differs or the
// caller insists. The registration is a plain pointer, made in the constructor and cleared in the
// destructor.
MelodyViewState& MelodyViewState::Instance() {
    // Never deleted, so the pump hook, which captures this object, cannot outlive it.
    static MelodyViewState* const instance = new MelodyViewState;
    return *instance;
}

namespace {

// Before anything has been played or composed the view shows the new melody
// of a fresh run, which has no notes: it says that none has been composed.
TimedMelody NothingComposed() {
    TimedMelody none;
    none.title = Tr("Новая мелодия ещё не сочинена");
    return none;
}

bool SameMelody(const TimedMelody& a, const TimedMelody& b) {
    return a.title == b.title && a.settings == b.settings && a.notes == b.notes &&
           a.lengthMs == b.lengthMs;
}

} // namespace

MelodyViewState::MelodyViewState() : melody_(NothingComposed()) {
    SetPlaybackPumpHook([this] { FollowPlayback(); });
}

// Reports are compared only by presence, not by content, so a caller with a new report for an
// equal melody must pass always.
void MelodyViewState::Set(const TimedMelody& melody, const CompositionReport* report,
                          std::optional<std::size_t> heardNote, bool always) {
    // The pump asks many times a note; the view hears only of a change.
    if (!always && heardNote == heardNote_ && (report != nullptr) == report_.has_value() &&
        SameMelody(melody, melody_))
        return;
    // A heard note moving from 3 to 4 emits Changed but leaves the generation alone, so the view
    // keeps its roll and scroll position.
    if (always || (report != nullptr) != report_.has_value() || !SameMelody(melody, melody_))
        ++generation_;
    melody_ = melody;
    if (report != nullptr)
        report_ = *report;
    else
        report_.reset();
    heardNote_ = heardNote;
    emit Changed();
}

void MelodyViewState::SetSilent(bool silent) {
    if (silent == silent_)
        return;
    silent_ = silent;
    emit Changed();
}

void MelodyViewState::Show(TimedMelody melody) {
    Set(melody, nullptr, std::nullopt);
}

void MelodyViewState::ShowComposed(TimedMelody melody, CompositionReport report) {
    // Kept apart from melody_, so that ShowNew can bring it back after another melody has been
    // shown.
    composed_ = std::move(melody);
    composedReport_ = std::move(report);
    Set(*composed_, &*composedReport_, std::nullopt, true);
}

void MelodyViewState::ShowNew(const MelodyState& state) {
    if (composed_) {
        Set(*composed_, &*composedReport_, std::nullopt);
        return;
    }
    TimedMelody fromState = TimedNewMelody(state);
    Show(fromState.notes.empty() ? NothingComposed() : std::move(fromState));
}

void MelodyViewState::FollowPlayback() {
    if (playing_ != nullptr)
        playing_->Follow();
}

void MelodyViewState::Reset() {
    composed_.reset();
    composedReport_.reset();
    // The generation still counts on from its old value, so a view that has drawn before notices
    // the change.
    Set(NothingComposed(), nullptr, std::nullopt);
}

// elapsedMs_ is sized from the member melodies_, since the parameter has been moved from by then;
// this relies on melodies_ being declared first.
FollowedPlay::FollowedPlay(ToneOutput& output, std::vector<TimedMelody> melodies,
                           std::function<int()> melodyNow, const CompositionReport* report)
    : output_(output), melodies_(std::move(melodies)), melodyNow_(std::move(melodyNow)),
      elapsedMs_(melodies_.size(), 0) {
    if (report != nullptr)
        report_ = *report;
    MelodyViewState& shown = MelodyViewState::Instance();
    shown.playing_ = this;
    if (!melodies_.empty())
        shown.Set(melodies_.front(), report_ ? &*report_ : nullptr, std::nullopt);
    shown.SetSilent(output_.PlaysInSilence());
}

FollowedPlay FollowedPlay::OfNewMelody(ToneOutput& output, const MelodyState& state) {
    MelodyViewState& shown = MelodyViewState::Instance();
    // Done first, so that Melody() and Report() below are those of the new melody.
    shown.ShowNew(state);
    return FollowedPlay(output, {shown.Melody()}, {}, shown.Report());
}

FollowedPlay FollowedPlay::OfTarget(ToneOutput& output, const MelodyState& state,
                                    MelodyTarget target) {
    switch (target) {
    case MelodyTarget::New:
        return OfNewMelody(output, state);
    case MelodyTarget::BESM4:
        // NomerBESM4 counts from 1, so 1 gives index 0. The state is held by reference and read at
        // each request, so it must outlive the play.
        return FollowedPlay(output, TimedTarget(state, target),
                            [&state] { return state.NomerBESM4 - 1; });
    case MelodyTarget::Source:
    case MelodyTarget::List:
        break;
    }
    return FollowedPlay(output, TimedTarget(state, target));
}

FollowedPlay::~FollowedPlay() {
    MelodyViewState& shown = MelodyViewState::Instance();
    // If a later play has registered itself, this one leaves the view alone.
    if (shown.playing_ != this)
        return;
    shown.playing_ = nullptr;
    shown.SetSilent(false);
    // The melody of the last request stays in view, without a note lit: the
    // last one heard, also after a stop, since the players make no more.
    if (!places_.empty())
        shownMelody_ = places_.back().melody;
    if (shownMelody_ < melodies_.size())
        shown.Set(melodies_[shownMelody_], report_ ? &*report_ : nullptr, std::nullopt);
}

void FollowedPlay::Add(std::uint32_t durationMs) {
    if (melodies_.empty())
        return;
    const int now = melodyNow_ ? melodyNow_() : 0;
    // With three melodies, -1 becomes 0 and 5 becomes 2, so the index always fits.
    const auto melody =
        static_cast<std::size_t>(std::clamp(now, 0, static_cast<int>(melodies_.size()) - 1));
    // One place per request keeps the index in places_ equal to the request's index. Requests of
    // 200 and 300 ms in one melody start at 0 and 200, leaving 500 elapsed.
    places_.push_back({melody, elapsedMs_[melody]});
    elapsedMs_[melody] += durationMs;
}

void FollowedPlay::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    // Noted before the output gets it, so the place exists should the pump run during the call.
    Add(durationMs);
    output_.Tone(frequencyHz, durationMs);
}

void FollowedPlay::Rest(std::uint32_t durationMs) {
    Add(durationMs);
    output_.Rest(durationMs);
}

std::optional<FollowedPlay::Heard> FollowedPlay::PlaceOf(std::size_t request) const {
    if (request >= places_.size())
        return std::nullopt;
    const Place& place = places_[request];
    // A request that is no note of its melody, such as the pause after a
    // BESM-4 melody, starts where the melody's notes have ended.
    return Heard{place.melody, NoteSoundingAt(melodies_[place.melody], place.startMs)};
}

void FollowedPlay::Follow() {
    PlaybackPosition* position = output_.Position();
    if (position == nullptr)
        return;
    // While no request is heard, the melody last shown stays and no note is lit.
    const std::optional<std::size_t> request = position->HeardRequest();
    std::optional<std::size_t> note;
    if (request) {
        if (const std::optional<Heard> heard = PlaceOf(*request)) {
            shownMelody_ = heard->melody;
            note = heard->note;
        }
    }
    MelodyViewState& shown = MelodyViewState::Instance();
    if (shownMelody_ < melodies_.size())
        shown.Set(melodies_[shownMelody_], report_ ? &*report_ : nullptr, note);
    // A device that goes away in the middle plays the rest in silence.
    shown.SetSilent(output_.PlaysInSilence());
}

void PlayFollowed(MelodyState& state, MelodyTarget target) {
    HoldProgramWhile([&state, target] {
        // Declared before followed, which refers to it, and so destroyed after it.
        const std::unique_ptr<ToneOutput> output = OpenToneOutput();
        FollowedPlay followed = FollowedPlay::OfTarget(*output, state, target);
        PlayTarget(state, target, followed);
    });
}
