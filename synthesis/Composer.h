// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "melody_data/MuzTypeUnit.h"
#include "synthesis/CompositionObserver.h"

// Composes MelodNew from InputMelod in the order Posled, taking rank NomerMax[s]
// at step s and falling back to shorter contexts when the winning score is
// below MinStat. Deterministic; works in the state's own tables
// (AgreementOf(state.Composer), AgreementTables.h) and allocates nothing.
void ComposeMelodNew(MelodyState& state);

// The same composition, telling observer every choice and the shift as they
// happen; the melody and the state are exactly those of the call above. A
// name of its own, so that ComposeMelodNew stays one function to pass around.
void ComposeMelodNewObserved(MelodyState& state, CompositionObserver& observer);
