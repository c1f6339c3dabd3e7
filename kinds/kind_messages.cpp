/*
 * Maps each KindMessage to the failure it reports and the printf format of its detail. Both
 * lookups index one constant table by the enum's value, so the table's order must be the enum's,
 * which is checked while compiling. The libjpeg path formats the text itself from what these
 * return.
 */
#include "kinds/kind_messages.h"

namespace {

// A row of the table; `message` is there for the order check, and the lookups don't read it.
struct KindMessageText {
    KindMessage message;
    DecodeError error;
    // Goes to vsnprintf with the caller's variable arguments, so a changed conversion needs every
    // fail() call for that message changed too.
    const char* format;
};

// In the order of KindMessage.
constexpr KindMessageText KIND_MESSAGES[] = {
    {KindMessage::PRECISION, DecodeError::UNSUPPORTED_KIND,
     "this is a %d-bit JPEG, which is not shown in any mode; only 8-bit ones are"},
    {KindMessage::FRAME_KIND, DecodeError::UNSUPPORTED_KIND,
     "this is %s, which is not shown in any mode"},
    {KindMessage::COMPONENT_COUNT, DecodeError::UNSUPPORTED_KIND,
     "this JPEG has %d components, which is not shown in any mode; only gray and "
     "three-component colour ones are"},
    {KindMessage::CMYK, DecodeError::UNSUPPORTED_KIND,
     "this is a CMYK JPEG, which is not shown in any mode"},
    {KindMessage::YCCK, DecodeError::UNSUPPORTED_KIND,
     "this is a YCCK JPEG, which is not shown in any mode"},
    {KindMessage::CHROMA_SAMPLING, DecodeError::UNSUPPORTED_KIND,
     "this JPEG is sampled %dx%d, %dx%d, %dx%d, which is not shown in any mode; its "
     "chroma must be 1x1 against its luma"},
    {KindMessage::QUANT_STEP, DecodeError::UNSUPPORTED_KIND,
     "this JPEG has a quantisation step of %u, which is not shown in any mode; the "
     "16-bit dequantisation takes steps up to 32767"},
    {KindMessage::TOO_LARGE, DecodeError::UNSUPPORTED_KIND,
     "this JPEG's coefficients would take %llu MiB, more than the %llu MiB allowed"},
    {KindMessage::TOO_MANY_SCANS, DecodeError::UNSUPPORTED_KIND,
     "this JPEG has more than %d scans, which is not shown in any mode"},
    {KindMessage::REPLAY_TOO_LONG, DecodeError::UNSUPPORTED_KIND,
     "more than %llu MiB come before this JPEG's frame, too much to read a pipe twice"},
    {KindMessage::COMPONENT_UNSCANNED, DecodeError::DAMAGED_DATA, "no scan carries component %d"},
    {KindMessage::LIBJPEG_ERROR, DecodeError::DAMAGED_DATA, "damaged JPEG data (libjpeg: %s)"},
};

// Walks the table, comparing each entry's message with its position, so a swapped, repeated or
// skipped entry stops the build.
constexpr bool messages_in_enum_order()
{
    size_t index = 0;
    for (const KindMessageText& entry : KIND_MESSAGES)
        if (static_cast<size_t>(entry.message) != index++)
            return false;
    // Catches entries missing at the end: LIBJPEG_ERROR is 11, so 12 entries are expected. It must
    // remain the last enumerator, as the length is taken from it.
    return index == static_cast<size_t>(KindMessage::LIBJPEG_ERROR) + 1;
}
static_assert(messages_in_enum_order());

}  // namespace

DecodeError kind_message_error(KindMessage message)
{
    return KIND_MESSAGES[static_cast<size_t>(message)].error;
}

const char* kind_message_format(KindMessage message)
{
    return KIND_MESSAGES[static_cast<size_t>(message)].format;
}
