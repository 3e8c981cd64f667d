#include "dialogs.h"

#include "platform_seams.h"

bool TOpenDialog::Execute() { return Seams().openDialog(*this); }

bool TColorDialog::Execute() { return Seams().colorDialog(*this); }
