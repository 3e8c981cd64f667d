/*
 * Copies what the window shows into a TCuttingSheet: the sizes from the window's state, the
 * opening's margins from PlaceOpening for the chosen placement, and the measure and photo texts
 * straight from their labels and fields, so the sheet matches the screen.
 */
#include "cutting_sheet.h"

#include <QFileInfo>
#include <QLocale>
#include <QRadioButton>

#include "mat_geometry.h"
#include "main_window.h"
#include "photo_thumbnail.h"

namespace {

// Enough for a sharp print of the thumbnail's 40 mm at 300 dpi.
constexpr int kThumbnailPixels = 480;

}  // namespace

TCuttingSheet CuttingSheetOf(TMainWindow& window, QDate date)
{
    const TWindowState& state = window.state;
    TCuttingSheet sheet;
    // The opening where the measures put it, unrounded: the preview's
    // whole pixels may lie half a millimetre off.
    const int placement = window.placementChoice->ItemIndex();
    const TOpeningPlacement opening = PlaceOpening(state.matWidth, state.matHeight, state.openingWidth,
                                                   state.openingHeight, PlacementAt(placement));
    sheet.shape = {state.matWidth,
                   state.matHeight,
                   state.openingWidth,
                   state.openingHeight,
                   opening.sideMargin.convert_to<double>(),
                   opening.topMargin.convert_to<double>()};
    // An index outside the options leaves placementName empty.
    if (placement >= 0 && placement < window.placementChoice->Count())
        sheet.placementName = window.placementChoice->Button(placement)->text();
    sheet.topMeasure = window.topMeasureLabel->Caption().trimmed();
    sheet.bottomMeasure = window.bottomMeasureLabel->Caption().trimmed();
    sheet.sideMeasure = window.sideMeasureLabel->Caption().trimmed();

    // The stored path is local 8-bit text, so it is read with fromLocal8Bit before QFileInfo takes
    // its last part.
    if (!state.shownPhotoFile.empty()) {
        sheet.photoName = QFileInfo(QString::fromLocal8Bit(state.shownPhotoFile.c_str())).fileName();
        sheet.photoWidthPixels = window.photoWidthEdit->Text();
        sheet.photoHeightPixels = window.photoHeightEdit->Text();
        sheet.photoWidthMm = window.photoWidthMmLabel->Caption().trimmed();
        sheet.photoRatio = window.photoRatioLabel->Caption().trimmed();
        // 40 mm at 300 dpi is 40 / 25.4 × 300 ≈ 472 pixels, so 480 covers it.
        sheet.photoThumbnail = PhotoThumbnail(window, kThumbnailPixels);
    }
    sheet.date = date;
    return sheet;
}

QString SheetDateText(QDate date)
{
    // d is the day without a leading zero and MMMM the month's full name, written in the Danish
    // locale.
    return QLocale(QLocale::Danish, QLocale::Denmark).toString(date, QStringLiteral("d. MMMM yyyy"));
}
