#include "foundation/FormCuravel.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>

#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/PosizioneForm.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {
int g_vive = 0;
}

int TFormCuravel::Vive() { return g_vive; }

TFormCuravel::TFormCuravel(QWidget *owner, TDataModuleCuravelF **rifDataModule)
    : QDialog(owner), RifDataModule(rifDataModule), RifTabX((*rifDataModule)->RifTabX)
{
    ++g_vive;
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    CaricaIconaCuravel(this);
}

TFormCuravel::~TFormCuravel()
{
    --g_vive;
    delete RifForm;
}

void TFormCuravel::ImpostaTitolo(const QString &titolo)
{
    setWindowTitle(titolo + " - Utente: " + TabX()->GetNomeUser() + " - Ditta: " + TabX()->Ditta);
}

void TFormCuravel::CaricaPosizione(IBTransaction *transazione)
{
    const int situazione = SituazioneForm();
    if (situazione <= 0 || !TabX()->IBDatabase1->Connected())
        return;
    try {
        TTabXForm *tx = TabX();
        CaricaPosizioneForm(this, tx->GetNumUser(), situazione, DataModule()->CodiceProgetto, tx->IBDatabase1,
                            transazione, &tx->IstruzioneTenuta(QStringLiteral("STOPOS1"), tx->IBDatabase1, nullptr));
    } catch (const IBError &) {
        // a window opens where the system places it when its position cannot be read
    }
}

void TFormCuravel::closeEvent(QCloseEvent *e)
{
    if (!PuoChiudere()) {
        e->ignore();
        return;
    }
    const int situazione = SituazioneForm();
    if (situazione > 0 && TabX()->IBDatabase1->Connected()) {
        try {
            SalvaPosizioneForm(this, TabX()->GetNumUser(), situazione, DataModule()->CodiceProgetto,
                               TabX()->IBDatabase1);
        } catch (const IBError &) {
            // the window still closes when its position cannot be stored
        }
    }
    // QDialog's own handler would go through reject(), which closes again
    e->accept();
    if (AperturaAutonoma) {
        liberaContesto();
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TFormCuravel::liberaContesto()
{
    TDataModuleCuravelF **dm = RifDataModule;
    TTabXForm **tx = RifTabX;
    delete *dm;
    delete dm;
    delete *tx;
    delete tx;
    RifDataModule = nullptr;
    RifTabX = nullptr;
    AperturaAutonoma = false;
}

void TFormCuravel::keyPressEvent(QKeyEvent *e)
{
    // A main window is not a dialog: Esc does not close it.
    if (e->key() == Qt::Key_Escape && isModal() == false) {
        e->ignore();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFormCuravel::reject()
{
    // Closing by the frame goes through the same checks as any close.
    close();
}

} // namespace curavel
