#pragma once
// The main window: the mat and opening sizes on the left, the cutting
// measures below them, and the to-scale preview on the right.
#include <cstdint>
#include <memory>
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

// The sizes of the last recomputation, in whole millimetres, which are also
// the preview's pixels.
extern int32_t PpW, PpH;  // mat
extern int32_t BW, BH;    // opening
// The photo: its size in pixels, width over height (0: no ratio known), and
// the path of its file as 8-bit text.
extern int32_t FotW, FotH;
extern double Ratio;
extern std::string BilledFil;

// The maker's web log, opened by "Bloggen".
extern const char* const kWebLogAddress;

class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    std::unique_ptr<TPanel> Panel1;  // the mat
    std::unique_ptr<TPanel> Panel2;  // the opening
    std::unique_ptr<TImage> Image1;  // the photo
    std::unique_ptr<TRadioGroup> RadioGroup1;
    std::unique_ptr<TGroupBox> GroupBox1;
    std::unique_ptr<TEdit> PpWidth;
    std::unique_ptr<TEdit> PpHeight;
    std::unique_ptr<TLabel> Label2;
    std::unique_ptr<TLabel> Label3;
    std::unique_ptr<TGroupBox> GroupBox2;
    std::unique_ptr<TLabel> Label5;
    std::unique_ptr<TLabel> Label6;
    std::unique_ptr<TEdit> BWidth;
    std::unique_ptr<TEdit> BHeight;
    std::unique_ptr<TGroupBox> GroupBox3;
    std::unique_ptr<TLabel> Label8;
    std::unique_ptr<TLabel> Label9;
    std::unique_ptr<TLabel> Label10;
    std::unique_ptr<TLabel> LblTop;
    std::unique_ptr<TLabel> LblBot;
    std::unique_ptr<TLabel> LblSide;
    std::unique_ptr<TButton> Button1;
    std::unique_ptr<TMemo> Memo1;
    std::unique_ptr<TLabel> Label1;
    std::unique_ptr<TButton> Button2;
    std::unique_ptr<TLabel> Label4;
    std::unique_ptr<TButton> NyBilledfil;
    std::unique_ptr<TOpenDialog> OpenDialog1;
    std::unique_ptr<TCheckBox> Lock;
    std::unique_ptr<TLabel> lblRatio;
    std::unique_ptr<TGroupBox> GroupBox4;
    std::unique_ptr<TEdit> FWidth;
    std::unique_ptr<TEdit> FHeight;
    std::unique_ptr<TLabel> Label7;
    std::unique_ptr<TLabel> Label11;
    std::unique_ptr<TLabel> LblFotWmm;
    std::unique_ptr<TLabel> Label13;
    std::unique_ptr<TColorDialog> ColorDialog1;

    // The one recomputation: sizes, the ratio lock, the placement, the
    // measures and the preview.
    void BtnSetPanelClick(TObject* Sender);
    void Button1Click(TObject* Sender);
    void Label1Click(TObject* Sender);
    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void NyBilledfilClick(TObject* Sender);
    void LockClick(TObject* Sender);
    void UpdateFields(TObject* Sender);
    void Panel1Click(TObject* Sender);
};

// The one main window, set while it exists.
extern TForm1* Form1;

// The start-up photo step: loads BilledFil into the image, keeping the
// picture it has when the file cannot be had.
void LoadStartupPhoto(TImage& image);
