// The main window's layout: every control at its place with its first text,
// the keyboard order, and which handler each control's event runs.
#include "passepartout.h"

#include <QFont>
#include <QRadioButton>
#include <QWidget>
#include <initializer_list>
#include <utility>
#include <vector>

#include "jpeg_image.h"
#include "sample_photo.h"

namespace {

const QString kUsageLines[] = {
    QStringLiteral("Anvendelsen giver næsten sig selv."),
    QStringLiteral("Indtast størrelse på passepartout og billede, og vælg derefter hvordan billedet skal "),
    QStringLiteral("placeres."),
    QStringLiteral("Skær passepartout efter målene."),
    QStringLiteral("Og det er det! God fornøjelse."),
    QStringLiteral("Sluk dette ved at trykke på knappen igen."),
};

// Returns the same pointer with its own type, so that a control can be created, placed and stored
// in a single assignment.
template <typename Control>
Control* Place(Control* control, int left, int top, int width, int height)
{
    control->SetBounds(left, top, width, height);
    return control;
}

// The width and height are 0, unlike MakeMeasure's fixed 35 by 13 and its second constructor
// argument false.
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
    auto* label = new TLabel(parent, false);
    label->SetBounds(left, top, 35, 13);
    label->SetCaption(caption);
    return label;
}

// Every size field is 35 by 21 pixels. The accessible name gives a screen reader the field's full
// meaning, which the short "B:" and "H:" labels beside it do not.
TEdit* MakeEdit(QWidget* parent, int left, int top, const QString& text, const QString& name)
{
    auto* edit = Place(new TEdit(parent), left, top, 35, 21);
    edit->SetText(text);
    edit->Widget()->setAccessibleName(name);
    return edit;
}

// In the order of creation, which is also the stacking order: the usage text
// lies above the preview. Each control belongs to its widget, which belongs to
// its parent; the dialogs belong to the window.
void CreateControls(TForm1& form)
{
    QWidget* client = form.Client();

    form.Label1 = MakeLabel(client, 32, 528, QStringLiteral("Se om der er nyt på programmørens site:"));
    form.Label4 = MakeLabel(client, 32, 584, QStringLiteral("Kvadrel v" KVADREL_VERSION " · skæremål til passepartouter"));
    {
        // palette() returns a copy, so the copy is changed and set back. The label's text takes
        // the palette's Base colour.
        QPalette colors = form.Label4->Widget()->palette();
        colors.setColor(QPalette::WindowText, colors.color(QPalette::Base));
        form.Label4->Widget()->setPalette(colors);
    }

    // These are first sizes only. Panel2 starts larger than Panel1, and Image1 starts larger than
    // Panel2, inside the panels that hold them.
    form.Panel1 = Place(new TPanel(client, TBevel::Raised, 1, QPalette::Shadow), 216, 50, 400, 400);
    form.Panel2 = Place(new TPanel(form.Panel1->Client(), TBevel::Lowered, 3, QPalette::Button), 1, 1, 498, 500);
    form.Image1 = Place(new TImage(form.Panel2->Client()), 0, 0, 595, 293);
    // The preview starts with the sample photo, decoded from bytes held in the program rather than
    // from a file.
    form.Image1->SetPicture(TJPEGImage::FromBytes(SamplePhotoJpeg()));

    form.RadioGroup1 = new TRadioGroup(
        client, QStringLiteral("Vertikal placering"),
        QStringList{QStringLiteral("Det gyldne snit"), QStringLiteral("Overkant lig sider"), QStringLiteral("Centreret")},
        0, 30, 302, 155, 100);

    form.GroupBox1 = Place(new TGroupBox(client, QStringLiteral("Passepartout størrelse mm")), 30, 50, 155, 70);
    form.Label2 = MakeLabel(form.GroupBox1->Client(), 10, 28, QStringLiteral("B:"));
    form.Label3 = MakeLabel(form.GroupBox1->Client(), 80, 28, QStringLiteral("H:"));
    form.PpWidth = MakeEdit(form.GroupBox1->Client(), 25, 24, QStringLiteral("400"), QStringLiteral("Passepartout bredde mm"));
    form.PpHeight = MakeEdit(form.GroupBox1->Client(), 95, 24, QStringLiteral("300"), QStringLiteral("Passepartout højde mm"));

    form.GroupBox2 = Place(new TGroupBox(client, QStringLiteral("Udskæring mm")), 30, 220, 155, 70);
    form.Label5 = MakeLabel(form.GroupBox2->Client(), 10, 28, QStringLiteral("B:"));
    form.Label6 = MakeLabel(form.GroupBox2->Client(), 80, 28, QStringLiteral("H:"));
    // The first caption is the control's own name. The same holds for LblTop, LblBot, LblSide,
    // LblFotWmm and the two photo size fields.
    form.lblRatio = MakeLabel(form.GroupBox2->Client(), 104, 48, QStringLiteral("lblRatio"));
    form.BWidth = MakeEdit(form.GroupBox2->Client(), 25, 24, QStringLiteral("300"), QStringLiteral("Udskæring bredde mm"));
    form.BHeight = MakeEdit(form.GroupBox2->Client(), 95, 24, QStringLiteral("201"), QStringLiteral("Udskæring højde mm"));
    form.Lock = Place(new TCheckBox(form.GroupBox2->Client(), QStringLiteral("Lås forhold")), 24, 48, 73, 13);

    form.GroupBox3 = Place(new TGroupBox(client, QStringLiteral("Skæremål")), 30, 422, 155, 100);
    form.Label8 = MakeLabel(form.GroupBox3->Client(), 15, 20, QStringLiteral("Top:"));
    form.Label9 = MakeLabel(form.GroupBox3->Client(), 15, 44, QStringLiteral("Bund:"));
    form.Label10 = MakeLabel(form.GroupBox3->Client(), 15, 68, QStringLiteral("Sider:"));
    form.LblTop = MakeMeasure(form.GroupBox3->Client(), 72, 20, QStringLiteral("LblTop"));
    form.LblBot = MakeMeasure(form.GroupBox3->Client(), 72, 44, QStringLiteral("LblBot"));
    form.LblSide = MakeMeasure(form.GroupBox3->Client(), 72, 68, QStringLiteral("LblSide"));
    form.LblSide->Widget()->setLayoutDirection(Qt::LeftToRight);

    form.Button1 = Place(new TButton(client, QStringLiteral("Om brug")), 32, 16, 75, 25);
    // The memo covers the lower part of the preview, which spans 216 to 616 across and 50 to 450
    // down. It starts hidden.
    form.Memo1 = Place(new TMemo(client), 220, 350, 400, 105);
    form.Memo1->SetLines(QStringList(std::begin(kUsageLines), std::end(kUsageLines)));
    form.Memo1->SetVisible(false);
    form.Button2 = Place(new TButton(client, QStringLiteral("Bloggen")), 32, 552, 75, 25);
    form.NyBilledfil = Place(new TButton(client, QStringLiteral("Nyt billede")), 112, 16, 75, 25);

    form.OpenDialog1 = new TOpenDialog(form.Window());
    form.OpenDialog1->Filter = QStringLiteral("jpeg|*.jpg");

    form.GroupBox4 = Place(new TGroupBox(client, QStringLiteral("Fotostørrelse px.")), 32, 136, 153, 73);
    // The photo's size fields are disabled, so they take no typing. They are also left out of the
    // tab order.
    form.FWidth = MakeEdit(form.GroupBox4->Client(), 25, 24, QStringLiteral("FWidth"), QStringLiteral("Foto bredde px"));
    form.FHeight = MakeEdit(form.GroupBox4->Client(), 95, 24, QStringLiteral("FHeight"), QStringLiteral("Foto højde px"));
    form.FWidth->SetEnabled(false);
    form.FHeight->SetEnabled(false);
    form.Label7 = MakeLabel(form.GroupBox4->Client(), 10, 28, QStringLiteral("B:"));
    form.Label11 = MakeLabel(form.GroupBox4->Client(), 80, 28, QStringLiteral("H:"));
    form.LblFotWmm = MakeLabel(form.GroupBox4->Client(), 24, 48, QStringLiteral("LblFotW"));
    form.Label13 = MakeLabel(form.GroupBox4->Client(), 76, 48, QStringLiteral("mm @ 300 dpi"));

    form.ColorDialog1 = new TColorDialog(form.Window());
}

void SetTabOrder(TForm1& form)
{
    // Tab enters the placement choice at its selected option, then runs down
    // the fields and the buttons; hidden and disabled controls are passed over.
    std::vector<QWidget*> order;
    // The radio buttons are the first links in the chain, in the order of their options.
    for (int i = 0; i < form.RadioGroup1->Count(); ++i)
        order.push_back(form.RadioGroup1->Button(i));
    for (TControl* control : std::initializer_list<TControl*>{
             form.PpWidth, form.PpHeight, form.BWidth, form.BHeight, form.Lock,
             form.Button1, form.Memo1, form.Button2, form.NyBilledfil})
        order.push_back(control->Widget());
    // For n widgets this makes n − 1 links. If Count() gives the three options, the 12 widgets get
    // 11 links here, and the next line closes the ring so that Tab from NyBilledfil returns to the
    // first option.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order[i], order[i + 1]);
    QWidget::setTabOrder(order.back(), order.front());
    // The window opens with the focus on the selected placement option.
    form.RadioGroup1->SelectedButton()->setFocus();
}

void AttachHandlers(TForm1& form)
{
    // The lambda captures the form by reference. It is stored only in the form's own controls,
    // which go with the window.
    auto recompute = [&form](TObject* sender) { form.BtnSetPanelClick(sender); };
    form.PpWidth->OnChange = recompute;
    form.PpHeight->OnChange = recompute;
    form.BWidth->OnChange = recompute;
    form.BHeight->OnChange = recompute;
    // Choosing a placement and clicking the photo both run the same recomputation as editing a
    // size.
    form.RadioGroup1->OnClick = recompute;
    form.Image1->OnClick = recompute;
    // Each of the remaining handlers is called the same way: a lambda forwards the sender to the
    // form's method.
    form.Lock->OnClick = [&form](TObject* sender) { form.LockClick(sender); };
    form.Button1->OnClick = [&form](TObject* sender) { form.Button1Click(sender); };
    // "Bloggen" runs Label1Click. Label1 itself gets no handler here.
    form.Button2->OnClick = [&form](TObject* sender) { form.Label1Click(sender); };
    form.NyBilledfil->OnClick = [&form](TObject* sender) { form.NyBilledfilClick(sender); };
    form.Panel1->OnClick = [&form](TObject* sender) { form.Panel1Click(sender); };
}

}  // namespace

TForm1::TForm1(TSettingsPlace settingsPlace)
    : TForm(QStringLiteral("Kvadrel v" KVADREL_VERSION)), settingsPlace_(std::move(settingsPlace))
{
    // The font is set on the window before any control exists, so the controls created after it
    // take the 11-pixel font as well.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    Window()->setFont(font);
    // The window is placed at 379, 101 with a size of 720 by 629. Label4, at 584 down, is the
    // lowest control.
    SetBounds(379, 101, 720, 629);

    CreateControls(*this);
    SetTabOrder(*this);
    // Handlers are attached last: reading the layout runs none of them.
    AttachHandlers(*this);
}

TForm1::~TForm1() = default;
