/*
 * Lays out a fixed dialog as constant data and supplies the procedure that answers its messages
 * until OK or cancel ends it.
 */
#include "shell/about_box.h"

#include <iterator>

#include "shell/resources.h"

namespace {

constexpr int NO_ID = -1;

// The last four numbers place a control: OK, 32 wide from 68, centres on 84, as do the 160-wide
// lines starting at 4.
const DialogControl ABOUT_CONTROLS[] = {
    {ControlKind::ICON, NO_ID, "orvn", 17, 9, 13, 13},
    {ControlKind::CENTRED_TEXT, NO_ID, "Orvane   version " ORVANE_VERSION, 39, 12, 91, 8},
    {ControlKind::CENTRED_TEXT, NO_ID, "The Orvane project, 2026", 4, 28, 160, 8},
    {ControlKind::CENTRED_TEXT, NO_ID, "Home: the Orvane source repository", 4, 44, 160, 8},
    {ControlKind::CENTRED_TEXT, NO_ID, "Contact: the Orvane issue tracker", 7, 53, 160, 8},
    {ControlKind::PUSH_BUTTON, IDOK, "OK", 68, 69, 32, 14},
};

}  // namespace

const DialogTemplate ABOUT_DIALOG = {
    12, 17, 169, 93, ABOUT_CONTROLS, std::size(ABOUT_CONTROLS), &PROGRAM_ICON,
};

intptr_t about_box_procedure(DialogHandle dialog, uint32_t message, uintptr_t wparam, intptr_t)
{
    switch (message) {
    case WM_INITDIALOG:
        return 1;
    case WM_COMMAND:
        // No control carries IDCANCEL; it is accepted so that Escape closes the box too.
        if (wparam == IDOK || wparam == IDCANCEL) {
            end_dialog(dialog, 0);
            return 1;
        }
        return 0;
    default:
        // Zero leaves the message to the dialog's default handling.
        return 0;
    }
}
