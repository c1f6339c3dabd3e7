// The decode of the file named at start, begun on a thread of its own while
// the window is made, so that the picture is there sooner. The thread only
// notes where the decoder calls its hooks; the window's decode of the same
// file takes it over and plays those calls back on its own hooks, in their
// order, so that its progress titles, its answering and a close asked for
// meanwhile go as in a decode run there.
#pragma once

#include "decoder/decoder.h"

// Begins the decode of `request` (its window and hooks aside) with
// `all_kinds`; without a thread to run it, the window's decode runs alone.
void begin_startup_decode(DecoderState* state, const DecodeRequest& request, bool all_kinds);

// What load_jpeg_of_any_kind gives for `request`: the decode begun at start
// when it is that of the same file and choices, or a decode run here.
DecodeResult decode_of_any_kind(DecoderState* state, const DecodeRequest& request, bool all_kinds);

// Stops the decode begun at start, should none have taken it over, and lets
// go of its picture.
void drop_startup_decode();
