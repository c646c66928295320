#pragma once

// SDL 2, loaded on first use rather than linked in (linked, it would cost every start of the
// game several milliseconds): the address of the function of that name ("SDL_OpenAudio"),
// or nullptr when the library or the function cannot be had. Safe from any thread.
void* ResolveSdlFunction(const char* name);

// Fills the pointer `name` of the table `table` with SDL_<name>, and clears `all` when it is
// missing: a table of SDL functions is written once, as a list of names, and resolved with
// this in a loop over that list.
#define PELMORA_RESOLVE_SDL_INTO(table, all, name)                                                 \
    table.name = reinterpret_cast<decltype(table.name)>(ResolveSdlFunction("SDL_" #name));         \
    all = all && table.name != nullptr;
