// "varnel compose": compose a new melody, print it, and append it when asked.
#include <iostream>

#include "Commands.h"

int RunCompose(const Args& args) {
    const ComposeOptions options = ParseComposeOptions(args, 0, /*allowAppend=*/true);
    MelodyState state;
    StartUpOrReport(state);
    ComposeFromOptions(state, options);
    std::cout << JoinNotes(state.MelodNew) << '\n';
    return ExitOk;
}
