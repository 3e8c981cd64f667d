#pragma once
// The main window: the mat and opening sizes on the left, the cutting
// measures below them, and the to-scale preview on the right.
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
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
#include "controls/radio_group.h"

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
};

// Every control and dialog belongs to the window and goes with it; the
// pointers below name them.
class TForm1 : public TForm {
public:
    explicit TForm1(TSettingsPlace settingsPlace);
    ~TForm1() override;

    TPanel* Panel1 = nullptr;  // the mat
    TPanel* Panel2 = nullptr;  // the opening
    TImage* Image1 = nullptr;  // the photo
    TRadioGroup* RadioGroup1 = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TEdit* PpWidth = nullptr;
    TEdit* PpHeight = nullptr;
    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TLabel* Label5 = nullptr;
    TLabel* Label6 = nullptr;
    TEdit* BWidth = nullptr;
    TEdit* BHeight = nullptr;
    TGroupBox* GroupBox3 = nullptr;
    TLabel* Label8 = nullptr;
    TLabel* Label9 = nullptr;
    TLabel* Label10 = nullptr;
    TLabel* LblTop = nullptr;
    TLabel* LblBot = nullptr;
    TLabel* LblSide = nullptr;
    TButton* Button1 = nullptr;
    TMemo* Memo1 = nullptr;
    TLabel* Label1 = nullptr;
    TButton* Button2 = nullptr;
    TLabel* Label4 = nullptr;
    TButton* NyBilledfil = nullptr;
    TOpenDialog* OpenDialog1 = nullptr;
    TCheckBox* Lock = nullptr;
    TLabel* lblRatio = nullptr;
    TGroupBox* GroupBox4 = nullptr;
    TEdit* FWidth = nullptr;
    TEdit* FHeight = nullptr;
    TLabel* Label7 = nullptr;
    TLabel* Label11 = nullptr;
    TLabel* LblFotWmm = nullptr;
    TLabel* Label13 = nullptr;
    TColorDialog* ColorDialog1 = nullptr;

    // A size field's text as the settings file held it, and as the field
    // showed it then: bytes that are no UTF-8 show as replacement characters,
    // and an untouched field gives back the bytes (settings_steps.cpp).
    struct StoredText {
        std::string bytes;
        QString shown;
    };
    std::map<const TEdit*, StoredText> storedTexts;

    TWindowState state;

    // The one recomputation: sizes, the ratio lock, the placement, the
    // measures and the preview (recomputation.cpp).
    void BtnSetPanelClick(TObject* Sender);
    void Button1Click(TObject* Sender);  // the usage text (commands.cpp)
    void Label1Click(TObject* Sender);   // the web log (commands.cpp)
    void FormCreate(TObject* Sender);    // startup_and_exit.cpp
    void FormDestroy(TObject* Sender);   // startup_and_exit.cpp
    void NyBilledfilClick(TObject* Sender);  // photo_commands.cpp
    void LockClick(TObject* Sender);         // commands.cpp
    void UpdateFields(TObject* Sender);      // the photo's figures (photo_commands.cpp)
    void Panel1Click(TObject* Sender);       // the mat's colour (commands.cpp)


private:
    // Sets the window's bounds, the four size fields, the lock and the photo's
    // path from the settings file (settings_steps.cpp).
    void ApplyStoredSettings();
    // Writes them back; throws Exception when a write fails (settings_steps.cpp).
    void StoreSettings() const;
    // Loads the stored photo into the image, keeping the picture it has when
    // the file cannot be had (photo_commands.cpp).
    void LoadStartupPhoto();

    TSettingsPlace settingsPlace_;
};
