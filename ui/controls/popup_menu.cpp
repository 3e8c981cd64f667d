#include "popup_menu.h"

#include "platform_seams.h"

void TPopupMenu::Popup(QPoint screenPosition)
{
    const int chosen = Seams().popupMenu(*this, screenPosition);
    if (chosen < 0 || chosen >= static_cast<int>(Items.size()))
        return;
    // A copy: the command may change the items.
    const TNotifyEvent command = Items[static_cast<size_t>(chosen)].OnClick;
    if (command)
        command(this);
}
