// The kinds layer of a build without libjpeg (ORVANE_ALL_KINDS off): the
// programs refuse --all-kinds, and every decode is load_jpeg's.
#include "kinds/all_kinds.h"

bool all_kinds_available()
{
    return false;
}

DecodeResult load_jpeg_of_any_kind(DecoderState* state, const DecodeRequest& request, bool)
{
    return load_jpeg(state, request);
}
