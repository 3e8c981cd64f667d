// The main window's layout: every control at its place with its first text,
// the keyboard order, and which handler each control's event runs.
#include "main_window.h"

#include <QFont>
#include <QRadioButton>
#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

#include "controls/shortcut.h"
#include "cutting_sheet_printing.h"
#include "jpeg_image.h"
#include "measure_names.h"
#include "picture_extensions.h"
#include "sample_photo.h"

namespace {

// UTF-8 text in read-only data; the layout makes the lines from it.
constexpr char kUsageLines[][100] = {
    "Anvendelsen giver næsten sig selv.",
    "Indtast størrelse på passepartout og billede, og vælg derefter hvordan billedet skal ",
    "placeres.",
    "Skær passepartout efter målene.",
    "Og det er det! God fornøjelse.",
    "Sluk dette ved at trykke på knappen igen.",
};

// "jpeg" first, which the dialog shows on opening, then every extension a
// reader takes.
QString PhotoDialogFilter()
{
    // Pairs of name and patterns are joined by '|', and the patterns within a pair by ';'. With
    // the extensions jpg and png this gives "jpeg|*.jpg|Alle billeder|*.jpg;*.png".
    QStringList patterns;
    for (const TPictureExtension& known : kPictureExtensions)
        patterns << QStringLiteral("*.") + QLatin1String(known.extension);
    return QStringLiteral("jpeg|*.jpg|Alle billeder|") + patterns.join(QLatin1Char(';'));
}

// Returns the control it was given, so a control can be made, placed and stored in one expression.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height)
{
    control->SetBounds(left, top, width, height);
    return control;
}

// Only the position is set here; the size is given as zero.
TLabel* MakeLabel(QWidget* parent, int left, int top, const QString& caption)
{
    auto* label = new TLabel(parent);
    label->SetBounds(left, top, 0, 0);
    label->SetCaption(caption);
    return label;
}

// The measures: fixed width, a longer text is cut at the right edge.
TLabel* MakeMeasure(QWidget* parent, int left, int top, const QString& caption)
{
    // A fixed 35 by 13 box, so the three measures line up in one column.
    auto* label = new TLabel(parent, false);
    label->SetBounds(left, top, 35, 13);
    label->SetCaption(caption);
    return label;
}

// Every field is 35 by 21. The accessible name gives the field a name of its own, since the
// captions beside it are separate labels.
TEdit* MakeEdit(QWidget* parent, int left, int top, const QString& text, const QString& name)
{
    auto* edit = Place(new TEdit(parent), left, top, 35, 21);
    edit->SetText(text);
    edit->Widget()->setAccessibleName(name);
    return edit;
}

// In the order of creation, which is also the stacking order: the usage text
// lies above the preview. Each control belongs to its widget, which belongs to
// its parent; the dialogs belong to the window. The group boxes and the
// captions beside the fields are never read again and stay local.
// The buttons: after the layout only their click events know them.
struct CommandButtons {
    TButton* usage;
    TButton* webLog;
    TButton* choosePhoto;
};

CommandButtons CreateControls(TMainWindow& form)
{
    QWidget* client = form.Client();

    MakeLabel(client, 32, 528, QStringLiteral("Se om der er nyt på programmørens site:"));
    form.creditLabel = MakeLabel(client, 32, 584, QStringLiteral("Kvadrel v" KVADREL_VERSION " · skæremål til passepartouter"));
    {
        // The credit text is drawn in the palette's Base colour instead of its usual window text
        // colour.
        QPalette colors = form.creditLabel->Widget()->palette();
        colors.setColor(QPalette::WindowText, colors.color(QPalette::Base));
        form.creditLabel->Widget()->setPalette(colors);
    }

    // These are only the first bounds. The opening panel is larger than the mat panel, and Qt cuts
    // a child at its parent's edge.
    form.matPanel = Place(new TPanel(client, TBevel::Raised, 1, QPalette::Shadow), 216, 50, 400, 400);
    form.openingPanel = Place(new TPanel(form.matPanel->Client(), TBevel::Lowered, 3, QPalette::Button), 1, 1, 498, 500);
    form.photoImage = Place(new TImage(form.openingPanel->Client()), 0, 0, 595, 293);
    // The image must exist before SetPhoto, which draws the preview; no handler is attached yet,
    // so this runs no recomputation.
    form.SetPhoto(JpegPicture(SamplePhotoJpeg()));

    // Option 0 starts selected, and the box is 155 by 100 at (30, 302).
    form.placementChoice = new TRadioGroup(
        client, QStringLiteral("Vertikal placering"),
        QStringList{QStringLiteral("Det gyldne snit"), QStringLiteral("Overkant lig sider"), QStringLiteral("Centreret")},
        0, 30, 302, 155, 100);

    auto* matBox = Place(new TGroupBox(client, QStringLiteral("Passepartout størrelse mm")), 30, 50, 155, 70);
    MakeLabel(matBox->Client(), 10, 28, QStringLiteral("B:"));
    MakeLabel(matBox->Client(), 80, 28, QStringLiteral("H:"));
    form.matWidthEdit = MakeEdit(matBox->Client(), 25, 24, QStringLiteral("400"), QStringLiteral("Passepartout bredde mm"));
    form.matHeightEdit = MakeEdit(matBox->Client(), 95, 24, QStringLiteral("300"), QStringLiteral("Passepartout højde mm"));

    auto* openingBox = Place(new TGroupBox(client, QStringLiteral("Udskæring mm")), 30, 220, 155, 70);
    MakeLabel(openingBox->Client(), 10, 28, QStringLiteral("B:"));
    MakeLabel(openingBox->Client(), 80, 28, QStringLiteral("H:"));
    form.photoRatioLabel = MakeLabel(openingBox->Client(), 104, 48, QStringLiteral("lblRatio"));
    form.openingWidthEdit = MakeEdit(openingBox->Client(), 25, 24, QStringLiteral("300"), QStringLiteral("Udskæring bredde mm"));
    form.openingHeightEdit = MakeEdit(openingBox->Client(), 95, 24, QStringLiteral("201"), QStringLiteral("Udskæring højde mm"));
    form.lockRatioCheck = Place(new TCheckBox(openingBox->Client(), QStringLiteral("Lås forhold")), 24, 48, 73, 13);

    auto* measuresBox = Place(new TGroupBox(client, QStringLiteral("Skæremål")), 30, 422, 155, 100);
    // The captions take the measures' names from measure_names.h as UTF-8 and add a colon.
    MakeLabel(measuresBox->Client(), 15, 20, QString::fromUtf8(kTopMeasureName) + QLatin1Char(':'));
    MakeLabel(measuresBox->Client(), 15, 44, QString::fromUtf8(kBottomMeasureName) + QLatin1Char(':'));
    MakeLabel(measuresBox->Client(), 15, 68, QString::fromUtf8(kSideMeasureName) + QLatin1Char(':'));
    // These first captions are replaced by the measures. CuttingSheetOf reads each caption back,
    // trimmed.
    form.topMeasureLabel = MakeMeasure(measuresBox->Client(), 72, 20, QStringLiteral("LblTop"));
    form.bottomMeasureLabel = MakeMeasure(measuresBox->Client(), 72, 44, QStringLiteral("LblBot"));
    form.sideMeasureLabel = MakeMeasure(measuresBox->Client(), 72, 68, QStringLiteral("LblSide"));
    // The side measure keeps left-to-right text even under a right-to-left layout direction.
    form.sideMeasureLabel->Widget()->setLayoutDirection(Qt::LeftToRight);

    CommandButtons buttons{};
    buttons.usage = Place(new TButton(client, QStringLiteral("Om brug")), 32, 16, 75, 25);
    // The memo is made after the preview panels, so it stacks above them. It starts hidden, and
    // the usage command toggles it.
    form.usageMemo = Place(new TMemo(client), 220, 350, 400, 105);
    QStringList usageLines;
    // Each row of kUsageLines is 100 bytes, but fromUtf8 stops at the first zero byte, so only the
    // text itself is read.
    for (const char* line : kUsageLines)
        usageLines << QString::fromUtf8(line);
    form.usageMemo->SetLines(usageLines);
    form.usageMemo->SetVisible(false);
    buttons.webLog = Place(new TButton(client, QStringLiteral("Bloggen")), 32, 552, 75, 25);
    buttons.choosePhoto = Place(new TButton(client, QStringLiteral("Nyt billede")), 112, 16, 75, 25);

    // The dialogs take the window as parent, so they belong to it.
    form.photoDialog = new TOpenDialog(form.Window());
    form.photoDialog->Filter = PhotoDialogFilter();

    auto* photoBox = Place(new TGroupBox(client, QStringLiteral("Fotostørrelse px.")), 32, 136, 153, 73);
    // Both fields are disabled: they only show the photo's pixels, and Tab passes over them.
    form.photoWidthEdit = MakeEdit(photoBox->Client(), 25, 24, QStringLiteral("FWidth"), QStringLiteral("Foto bredde px"));
    form.photoHeightEdit = MakeEdit(photoBox->Client(), 95, 24, QStringLiteral("FHeight"), QStringLiteral("Foto højde px"));
    form.photoWidthEdit->SetEnabled(false);
    form.photoHeightEdit->SetEnabled(false);
    MakeLabel(photoBox->Client(), 10, 28, QStringLiteral("B:"));
    MakeLabel(photoBox->Client(), 80, 28, QStringLiteral("H:"));
    form.photoWidthMmLabel = MakeLabel(photoBox->Client(), 24, 48, QStringLiteral("LblFotW"));
    // The width label beside this caption gives the photo's printed width at 300 dpi.
    MakeLabel(photoBox->Client(), 76, 48, QStringLiteral("mm @ 300 dpi"));

    form.matColourDialog = new TColorDialog(form.Window());

    // The cutting sheet's commands have no place in the layout: a right click
    // on the preview and the keys reach them.
    form.sheetPdfDialog = new TSaveDialog(form.Window());
    form.sheetPdfDialog->Title = QStringLiteral("Gem skæreark som PDF");
    form.sheetPdfDialog->Filter = QStringLiteral("PDF|*.pdf");
    // SaveCuttingSheetPdf appends this extension when the chosen name has no suffix.
    form.sheetPdfDialog->DefaultExt = QStringLiteral("pdf");
    form.sheetPrintDialog = new TPrintPreviewDialog(form.Window());
    // The preview uses the same least margin as the PDF, so a printout and a saved sheet lay out
    // alike.
    form.sheetPrintDialog->Margins = QMarginsF(kSheetMarginMm, kSheetMarginMm, kSheetMarginMm, kSheetMarginMm);
    form.previewMenu = new TPopupMenu(form.Window());
    // A right click on the mat panel opens this menu.
    form.matPanel->PopupMenu = form.previewMenu;
    return buttons;
}

// The cutting sheet's commands, from the preview's menu and by key wherever
// the focus is.
void AttachSheetCommands(TMainWindow& form)
{
    // The lambdas hold the form by reference; the form owns the menu and the shortcuts that call
    // them, so it outlives both.
    const TNotifyEvent print = [&form](TObject* sender) { form.PrintCuttingSheet(sender); };
    const TNotifyEvent save = [&form](TObject* sender) { form.SaveCuttingSheetPdf(sender); };
    // The same two sequences label the menu's items and drive the shortcuts, so the keys work
    // without the menu open.
    const QKeySequence printKeys(Qt::CTRL | Qt::Key_P);
    const QKeySequence saveKeys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    form.previewMenu->Items = {{QStringLiteral("Udskriv skæreark…"), printKeys, print},
                               {QStringLiteral("Gem skæreark som PDF…"), saveKeys, save}};
    (new TShortcut(form.Window(), printKeys))->OnExecute = print;
    (new TShortcut(form.Window(), saveKeys))->OnExecute = save;
}

void SetTabOrder(TMainWindow& form, const CommandButtons& buttons)
{
    // Tab enters the placement choice at its selected option, then runs down
    // the fields and the buttons; hidden and disabled controls are passed over.
    std::vector<QWidget*> order;
    // All options go into the chain, but only the selected one has Tab focus (SelectionChanged),
    // so Tab stops at that one alone.
    for (int i = 0; i < form.placementChoice->Count(); ++i)
        order.push_back(form.placementChoice->Button(i));
    for (TControl* control : std::initializer_list<TControl*>{
             form.matWidthEdit, form.matHeightEdit, form.openingWidthEdit, form.openingHeightEdit, form.lockRatioCheck,
             buttons.usage, form.usageMemo, buttons.webLog, buttons.choosePhoto})
        order.push_back(control->Widget());
    // Each widget is chained to the next, and the last is joined back to the first, so Tab runs in
    // a ring. The list always holds the options and nine controls, so back() and front() exist.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    QWidget::setTabOrder(order.back(), order.front());
    // The window opens with the focus on the selected option, which is option 0 as the group is
    // made.
    form.placementChoice->SelectedButton()->setFocus();
}

void AttachHandlers(TMainWindow& form, const CommandButtons& buttons)
{
    // One handler serves the four size fields, the placement choice and a click on the photo, so
    // every input goes through the one recomputation.
    auto recompute = [&form](TObject* sender) { form.RecomputeMeasures(sender); };
    form.matWidthEdit->OnChange = recompute;
    form.matHeightEdit->OnChange = recompute;
    form.openingWidthEdit->OnChange = recompute;
    form.openingHeightEdit->OnChange = recompute;
    form.placementChoice->OnClick = recompute;
    form.photoImage->OnClick = recompute;
    // The image asks for its content at its size in screen pixels and the device pixel ratio.
    form.photoImage->OnPaint = [&form](QSize pixels, qreal ratio) { return form.PhotoForPreview(pixels, ratio); };
    form.lockRatioCheck->OnClick = [&form](TObject* sender) { form.ToggleRatioLock(sender); };
    buttons.usage->OnClick = [&form](TObject* sender) { form.ToggleUsageText(sender); };
    buttons.webLog->OnClick = [&form](TObject* sender) { form.OpenWebLog(sender); };
    buttons.choosePhoto->OnClick = [&form](TObject* sender) { form.ChoosePhoto(sender); };
    // A left click on the mat panel picks its colour; the right click belongs to the menu.
    form.matPanel->OnClick = [&form](TObject* sender) { form.PickMatColour(sender); };
    // A dropped file goes through OpenPhoto, as a file chosen in the photo dialog does.
    form.OnFileDropped = [&form](TObject*, const QString& path) { form.OpenPhoto(path); };
    AttachSheetCommands(form);
}

// Keys that work wherever the focus is; nothing in the layout shows them.
void AttachShortcuts(TMainWindow& form)
{
    // Ctrl+O and F1 run the same handlers as the "Nyt billede" and "Om brug" buttons.
    auto* choosePhoto = new TShortcut(form.Window(), QKeySequence(Qt::CTRL | Qt::Key_O));
    choosePhoto->OnExecute = [&form](TObject* sender) { form.ChoosePhoto(sender); };
    auto* usage = new TShortcut(form.Window(), QKeySequence(Qt::Key_F1));
    usage->OnExecute = [&form](TObject* sender) { form.ToggleUsageText(sender); };
    auto* close = new TShortcut(form.Window(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    // Ctrl+Q closes the window, as closing it by hand does.
    close->OnExecute = [&form](TObject*) { form.Close(); };
}

}  // namespace

TMainWindow::TMainWindow(TSettingsPlace settingsPlace)
    : TForm(QStringLiteral("Kvadrel v" KVADREL_VERSION)), settingsPlace_(std::move(settingsPlace))
{
    // The font is set on the window, and its controls inherit it. A pixel size, not a point size,
    // keeps the text in step with the layout's fixed pixel bounds.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    Window()->setFont(font);
    SetBounds(379, 101, 720, 629);

    // The tab order needs the controls, so CreateControls comes first.
    const CommandButtons buttons = CreateControls(*this);
    SetTabOrder(*this, buttons);
    // Handlers are attached last: reading the layout runs none of them.
    AttachHandlers(*this, buttons);
    AttachShortcuts(*this);
}

TMainWindow::~TMainWindow() = default;
