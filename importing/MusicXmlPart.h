// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <map>
#include <new>
#include <string>
#include <vector>

#include <libxml/tree.h>

#include "importing/SourceLines.h"

// An element's text as a number, `otherwise` when it has none or is not one
// as a whole; a number that is not finite is refused (RefuseTuneNumber).
double MusicXmlNumber(const xmlNode* node, double otherwise = 0);

// A MusicXML part read a measure at a time, so that only the measure being
// read is held as elements: each voice's notes, bar after bar.
class PartReader {
  public:
    PartReader(TuneBudget& budget, const TuneReading& reading)
        : budget_(budget), reading_(reading) {}
    void Measure(const xmlNode* measure);
    // Each voice's bars, every voice with every bar (empty where it is
    // silent), so that the voices' bars stay in step and their repeats are
    // played alike. unpitchedOnly: the part has unpitched notes and no
    // pitched ones.
    std::map<std::string, SourceBars> Finish(bool& unpitchedOnly);

  private:
    // A measure's length and repeat marks, as its voices share them.
    struct Marks {
        double length = 0;
        bool repeatStart = false;
        int repeatEnd = 0;
        std::vector<int> endings;
        bool timesGiven = false; // the repeat's times attribute
        BarJumps jumps;
    };
    struct Cursor {
        double at = 0;
        double longest = 0;
    };
    // A block of notes in pages of its own, which go back to the system the
    // moment the block is let go: the allocator would keep them for what it
    // allocates next.
    template <class T> struct NotePages {
        using value_type = T;
        NotePages() = default;
        template <class U> explicit NotePages(const NotePages<U>&) {}
        T* allocate(std::size_t count) {
            void* pages = ::mmap(nullptr, count * sizeof(T), PROT_READ | PROT_WRITE,
                                 MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pages == MAP_FAILED)
                throw std::bad_alloc();
            return static_cast<T*>(pages);
        }
        void deallocate(T* pages, std::size_t count) { ::munmap(pages, count * sizeof(T)); }
        bool operator==(const NotePages&) const { return true; }
        bool operator!=(const NotePages&) const { return false; }
    };
    using NoteBlock = std::vector<SourceNote, NotePages<SourceNote>>;
    // A voice as it is read: its notes in blocks of a fixed size, so that a
    // voice of a million notes is never copied as it grows and is put
    // together once, as each block is let go.
    struct Voice {
        std::vector<NoteBlock> blocks;
        std::vector<SourceBar> bars;
        std::size_t notes = 0;
        double lastOnset = 0; // for chords
    };
    void Barline(const xmlNode* item, Marks& marks);
    static void Direction(const xmlNode* item, Marks& marks);
    void Note(const xmlNode* item, Cursor& cursor);
    Voice& VoiceNamed(const std::string& name);
    // The voice's bar of the measure being read, made when it is first met.
    SourceBar& BarOf(Voice& voice);
    void AddNote(Voice& voice, const SourceNote& note);

    TuneBudget& budget_; // the tune's, for its notes and lines
    TuneReading reading_;
    std::vector<int> openEnding_; // the passes of an ending begun and not yet stopped
    TuneBudget partBars_;         // the part's bars, let go with it
    double divisions_ = 1;
    bool anyPitched_ = false;
    bool anyUnpitched_ = false;
    std::vector<Marks> marks_; // each measure's
    std::map<std::string, Voice> voices_;
    std::string lastName_; // the voice of the note before, and it
    Voice* last_ = nullptr;
};
