#pragma once
// What the cutting sheet shows: the sizes, the placement and the measures as
// the window shows them, the photo, and the date. Gathered once when a
// command starts, so the preview and the printout of one command agree.
#include <QDate>
#include <QImage>
#include <QString>

#include "cutting_template.h"

class TMainWindow;

struct TCuttingSheet {
    // The mat and the opening where the measures place it, in millimetres.
    TTemplateShape shape{};
    QString placementName;
    // The measures' texts as their labels show them, without the padding.
    QString topMeasure, bottomMeasure, sideMeasure;
    // The user's photo; all empty while the built-in sample photo shows.
    QString photoName;
    QString photoWidthPixels, photoHeightPixels, photoWidthMm, photoRatio;
    QImage photoThumbnail;
    QDate date;
};

// The sheet of the window's last recomputation.
TCuttingSheet CuttingSheetOf(TMainWindow& window, QDate date);

// The date as the sheet writes it, in Danish: "15. december 2026".
QString SheetDateText(QDate date);
