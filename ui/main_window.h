#pragma once
// The main window: the mat and opening sizes on the left, the cutting
// measures below them, and the to-scale preview on the right.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "controls/button.h"
#include "controls/check_box.h"
#include "controls/dialogs.h"
#include "controls/edit.h"
#include "controls/form.h"
#include "controls/group_box.h"
#include "controls/image.h"
#include "controls/label.h"
#include "controls/memo.h"
#include "controls/panel.h"
#include "controls/popup_menu.h"
#include "controls/radio_group.h"
#include "picture.h"

// The maker's web log, opened by "Bloggen" (commands.cpp).
inline constexpr char kWebLogAddress[] = "https://kvadrel.example/blog/";

// Where the window reads its settings file at start-up and writes it at exit.
// Each path is asked for when it is needed: finding the file to write may
// make its folder, which only the write should do.
struct TSettingsPlace {
    std::function<std::string()> pathToRead;
    std::function<std::string()> pathToWrite;
};

// What the window knows besides the contents of its controls.
struct TWindowState {
    // The sizes of the last recomputation, in whole millimetres, which are
    // also the preview's pixels.
    int32_t matWidth = 0, matHeight = 0;
    int32_t openingWidth = 0, openingHeight = 0;
    // The photo: its size in pixels, width over height (0: no ratio known),
    // and the path of its file as 8-bit text, as the settings file holds it.
    int32_t photoWidth = 0, photoHeight = 0;
    double photoRatio = 0.0;
    std::string photoFile;
    // The file of the picture the preview shows: photoFile as it was when it
    // last loaded; empty while the built-in sample photo shows.
    std::string shownPhotoFile;
};

// Every control and dialog belongs to the window and goes with it; the
// pointers below name them.
class TMainWindow : public TForm {
public:
    explicit TMainWindow(TSettingsPlace settingsPlace);
    ~TMainWindow() override;

    // The preview: the mat, the opening cut into it, the photo behind it.
    TPanel* matPanel = nullptr;
    TPanel* openingPanel = nullptr;
    TImage* photoImage = nullptr;
    // The inputs.
    TRadioGroup* placementChoice = nullptr;
    TEdit* matWidthEdit = nullptr;
    TEdit* matHeightEdit = nullptr;
    TEdit* openingWidthEdit = nullptr;
    TEdit* openingHeightEdit = nullptr;
    TCheckBox* lockRatioCheck = nullptr;
    // The cutting measures.
    TLabel* topMeasureLabel = nullptr;
    TLabel* bottomMeasureLabel = nullptr;
    TLabel* sideMeasureLabel = nullptr;
    // The photo's figures: its pixels, its ratio, its printed width.
    TEdit* photoWidthEdit = nullptr;
    TEdit* photoHeightEdit = nullptr;
    TLabel* photoRatioLabel = nullptr;
    TLabel* photoWidthMmLabel = nullptr;
    // What the commands show and ask.
    TMemo* usageMemo = nullptr;
    TLabel* creditLabel = nullptr;  // the program's name and version
    TOpenDialog* photoDialog = nullptr;
    TColorDialog* matColourDialog = nullptr;
    TSaveDialog* sheetPdfDialog = nullptr;
    TPrintPreviewDialog* sheetPrintDialog = nullptr;
    // The preview's right click: the cutting sheet's commands.
    TPopupMenu* previewMenu = nullptr;

    // A size field's text as the settings file held it, and as the field
    // showed it then: bytes that are no UTF-8 show as replacement characters,
    // and an untouched field gives back the bytes (settings_steps.cpp).
    struct StoredText {
        std::string bytes;
        QString shown;
    };
    std::map<const TEdit*, StoredText> storedTexts;

    TWindowState state;

    // The photo behind the opening: its file's bytes, its figures and the
    // copies the preview draws. The sample photo until another is loaded.
    std::unique_ptr<TPicture> photo;
    // Replaces the photo and draws the preview anew (photo_preview.cpp).
    void SetPhoto(std::unique_ptr<TPicture> picture);
    // What the preview draws at the photo's size in the screen's pixels: the
    // photo decoded as far as that needs, and stopped when the program is
    // asked to end. A failed decode is shown once, after the paint
    // (photo_preview.cpp).
    TImageContent PhotoForPreview(QSize pixels, qreal devicePixelRatio);

    // The first and last steps, which the main sequence calls around the
    // event loop (startup_and_exit.cpp).
    void StartUp(TObject* sender);
    void StoreSettingsAtExit(TObject* sender);

    // The one recomputation: sizes, the ratio lock, the placement, the
    // measures and the preview (recomputation.cpp).
    void RecomputeMeasures(TObject* sender);
    // "Nyt billede" and the photo's figures (photo_commands.cpp).
    void ChoosePhoto(TObject* sender);
    // The photo at `path` loaded as "Nyt billede" loads the file chosen in
    // its dialog (nothing: the dialog was cancelled): also a file dropped on
    // the window or named on the command line. Throws when the load fails.
    void OpenPhoto(const std::optional<QString>& path);
    void ShowPhotoFigures(TObject* sender);
    // The small commands (commands.cpp).
    void ToggleRatioLock(TObject* sender);
    void ToggleUsageText(TObject* sender);
    void OpenWebLog(TObject* sender);
    void PickMatColour(TObject* sender);
    // The cutting sheet, printed or saved as PDF (cutting_sheet_commands.cpp).
    void PrintCuttingSheet(TObject* sender);
    void SaveCuttingSheetPdf(TObject* sender);

private:
    // Sets the window's bounds, the four size fields, the lock and the photo's
    // path from the settings file (settings_steps.cpp).
    void ApplyStoredSettings();
    // Writes them back; throws Exception when a write fails (settings_steps.cpp).
    void StoreSettings() const;
    // Loads the stored photo into the image, keeping the picture it has when
    // the file cannot be had (photo_commands.cpp).
    void LoadStartupPhoto();
    // The picture's size into the state and the two size fields.
    void ShowPhotoSize();

    TSettingsPlace settingsPlace_;
};
