#include "panel/verticalchars.h"

#include "panel/verticaltables.h"

#include <algorithm>

namespace varo {

namespace {

// The value of the run that holds c: the last run starting at or before it.
template <typename Run>
const Run& RunOf(const Run* runs, size_t count, char32_t c)
{
    const Run* end = runs + count;
    const Run* next = std::upper_bound(runs, end, c, [](char32_t code, const Run& run) { return code < run.start; });
    return next == runs ? *runs : *(next - 1);
}

// Most characters of a page are ideographs of the basic plane: upright, breaking anywhere.
bool IsUnifiedIdeograph(char32_t c)
{
    return c >= 0x4E00 && c <= 0x9FFF;
}

}  // namespace

Orientation OrientationOf(char32_t c)
{
    if (IsUnifiedIdeograph(c))
        return Orientation::kUpright;
    return RunOf(vertical::kOrientationRuns, vertical::kOrientationRunCount, c).orientation;
}

BreakClass BreakClassOf(char32_t c)
{
    if (IsUnifiedIdeograph(c))
        return BreakClass::kOther;
    return RunOf(vertical::kBreakRuns, vertical::kBreakRunCount, c).breakClass;
}

char32_t VerticalFormOf(char32_t c)
{
    const vertical::VerticalFormTag* begin = vertical::kVerticalForms;
    const vertical::VerticalFormTag* end = begin + vertical::kVerticalFormCount;
    const auto found = std::lower_bound(
        begin, end, c, [](const vertical::VerticalFormTag& form, char32_t code) { return form.base < code; });
    return found != end && found->base == c ? found->form : 0;
}

bool CanBreakBetween(BreakClass before, BreakClass after)
{
    using enum BreakClass;
    switch (before) {
    case kOpening:
    case kBreakBefore:
    case kGlue:
    case kQuotation: return false;
    default: break;
    }
    switch (after) {
    case kClosing:
    case kNonStarter:
    case kInseparable:
    case kBreakAfter:
    case kGlue:
    case kQuotation:
    case kCombining:
    case kSpace: return false;
    default: break;
    }
    if (before == kDash && after == kDash)
        return false;
    return !(before == kAlphanumeric && after == kAlphanumeric);
}

bool CanHang(char32_t c)
{
    switch (c) {
    case U'、':
    case U'。':
    case U'，':
    case U'．':
    case U'\uFF61':  // halfwidth ideographic full stop
    case U'\uFF64':  // halfwidth ideographic comma
    case U'\uFE10':  // the vertical forms of ，、。
    case U'\uFE11':
    case U'\uFE12': return true;
    default: return false;
    }
}

}  // namespace varo
