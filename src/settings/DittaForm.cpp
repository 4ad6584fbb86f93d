/*
 * Edits ten company settings in one window: nine text fields built from a table in the
 * constructor, plus one check box. The constructor records each field with its key in campi_, and
 * CaricaDati and SalvaDati both walk that vector, so a row added to the table is loaded and saved
 * with no further code. Ok runs ControllaDati and then SalvaDati, and the window closes only when
 * both return true. Cancel just closes it.
 */
#include "settings/DittaForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Avvio.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/FormRegistro.h"
#include "foundation/KitForm.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Tests only whether the trimmed text parses; the number itself is thrown away. CaricaDati uses it
// to blank a stored amount that cannot be read.
bool decimale(const QString &testo) { return FormatiLibreria().StrToFloat(testo.trimmed()).has_value(); }

} // namespace

TDittaForm::TDittaForm(QWidget *owner, TDataModuleCuravelF **rifDataModule) : TFormCuravel(owner, rifDataModule)
{
    setObjectName(QStringLiteral("DittaForm"));
    auto *v = new QVBoxLayout(this);
    PanelDitta = new QWidget(this);
    PanelDitta->setObjectName(QStringLiteral("PanelDitta"));
    v->addWidget(PanelDitta);
    auto *g = new QGridLayout(PanelDitta);
    g->setColumnStretch(1, 1);

    // dove is the address of the member that receives the new edit, so the loop can fill the named
    // pointers. massimo goes to Campo; the two amounts pass 0 and get their limits from
    // ControllaDati.
    struct Riga {
        Chiave chiave;
        const char *campo, *pulsante, *didascalia, *messaggio;
        int massimo;
        QLineEdit **dove;
    };
    const Riga righe[] = {
        {Chiave::RagSocDitta, "EditRagSoc", "ButtonRagSoc", "Rag. Soc.", "Rag. Soc.", 32, &EditRagSoc},
        {Chiave::IndirizzoDitta, "EditIndirizzo", "ButtonIndirizzo", "Indirizzo", "Indirizzo", 32, &EditIndirizzo},
        {Chiave::CapDitta, "EditCap", "ButtonCap", "Cap", "Cap", 5, &EditCap},
        {Chiave::CittaDitta, "EditCitta", "ButtonCitta", "Città", "Citta", 32, &EditCitta},
        {Chiave::ProvinciaDitta, "EditProvincia", "ButtonProvincia", "Pr.", "Pr.", 2, &EditProvincia},
        {Chiave::PartitaIVADitta, "EditPIVA", "ButtonPIVA", "P. IVA", "P. IVA", 11, &EditPIVA},
        {Chiave::CodiceFiscaleDitta, "EditCF", "ButtonCF", "C.F.", "C.F.", 16, &EditCF},
        {Chiave::MinBollo, "EditMinBollo", "ButtonMinBollo", "Min. bollo", "Min. bollo", 0, &EditMinBollo},
        {Chiave::ValBollo, "EditValBollo", "ButtonValBollo", "Val. bollo", "Val. bollo", 0, &EditValBollo},
    };
    // Counts grid rows: the nine edits take 0 to 8, the check box 9, the note 10 and the buttons
    // 11.
    int r = 0;
    for (const Riga &riga : righe) {
        QLineEdit *e = Campo(PanelDitta, QString::fromLatin1(riga.campo), riga.massimo);
        *riga.dove = e;
        g->addWidget(
            PulsanteDidascalia(PanelDitta, QString::fromLatin1(riga.pulsante), QString::fromUtf8(riga.didascalia), e),
            r, 0);
        g->addWidget(e, r++, 1);
        // The table dies with the constructor, but messaggio points to a string literal, so the
        // copied pointer stays valid.
        campi_.push_back({riga.chiave, e, riga.messaggio});
    }
    VirgolaDecimale(EditMinBollo);
    VirgolaDecimale(EditValBollo);
    CheckBolloObbligatorio = new QCheckBox(QStringLiteral("Assegnazione bollo obbligatoria"), PanelDitta);
    CheckBolloObbligatorio->setObjectName(QStringLiteral("CheckBolloObbligatorio"));
    g->addWidget(CheckBolloObbligatorio, r++, 0, 1, 2);
    QLabel *nota =
        Etichetta(PanelDitta, QStringLiteral("LabelNota"),
                  QStringLiteral("NB: per le fatture esenti (Tipo Iva=0) con importo superiore al minimo per "
                                 "bollo, il bollo viene assegnato automaticamente e risulta obbligatorio"));
    nota->setWordWrap(true);
    g->addWidget(nota, r++, 0, 1, 2);
    auto *tasti = RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel"));
    g->addLayout(tasti, r, 0, 1, 2);
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    // Drops whatever connections the button already has to this form, so a click runs close()
    // once. It has to come before the next line, or it would cut that connection too.
    disconnect(ButtonCancel, nullptr, this, nullptr);
    Collega(ButtonCancel, &QPushButton::clicked, this, [this] { close(); });

    // bound for the form's own use; it runs no statement
    // curavel-aree: contesto (the company's settings read and written in the context's transaction)
    QueryAux1 = new IBQuery(this, TabX()->IBDatabase1(), TabX()->IBTransaction1());
    // Comes last because loading needs the edits, the check box and campi_ in place.
    Inizializzazione();
}

int TDittaForm::SituazioneForm() const { return DataModule()->Situazioni().FormDitta; }

void TDittaForm::Inizializzazione()
{
    ImpostaTitolo(QStringLiteral("Impostazioni ditta"));
    CaricaDati();
    CaricaPosizione();
}

void TDittaForm::CaricaDati()
{
    for (const Campo_ &c : campi_) {
        const QString testo = Impostazione::Testo(TabX(), c.chiave);
        // The two amounts are recognised by their widget; the other seven fields show the stored
        // text unchanged.
        const bool importo = c.campo == EditMinBollo || c.campo == EditValBollo;
        // a stored amount that is no number shows empty, and is saved so
        c.campo->setText(importo && !decimale(testo) ? QString() : testo);
    }
    // Just the text "1" ticks the box; a missing or different value leaves it clear.
    CheckBolloObbligatorio->setChecked(Impostazione::Testo(TabX(), Chiave::BolloObbligatorio) == QLatin1String("1"));
}

// Checks the two amounts alone and stops at the first one refused. The other fields are saved as
// typed.
bool TDittaForm::ControllaDati()
{
    // amounts of the documents, in euro and cents
    for (auto [campo, nome] : {std::pair{EditMinBollo, "Min. bollo"}, std::pair{EditValBollo, "Val. bollo"}}) {
        const QString didascalia = QString::fromLatin1(nome);
        if (!VerificaCampoNumero(
                campo,
                RegolaNumero::Colonna(didascalia, 15, 2)
                    .ConAvviso(QStringLiteral("Attenzione: impostare un valore numerico valido per ") + didascalia),
                this))
            return false;
    }
    return true;
}

// Writes in the order of campi_, then the flag. A second Ok after a failure starts again from the
// first key.
bool TDittaForm::SalvaDati()
{
    const auto errore = [this](const QString &didascalia) {
        MessageDlg("Errore durante il salvataggio del parametro " + didascalia, TipoMsg::Error, mbOK, this);
        return false;
    };
    for (const Campo_ &c : campi_)
        if (!Impostazione::Scrivi(TabX(), c.chiave, c.campo->text()))
            return errore(QString::fromUtf8(c.didascalia));
    if (!Impostazione::ScriviFlag(TabX(), Chiave::BolloObbligatorio, CheckBolloObbligatorio->isChecked()))
        return errore(QStringLiteral("Assegnazione bollo obbligatoria"));
    return true;
}

void TDittaForm::ButtonOkClick()
{
    if (ControllaDati() && SalvaDati())
        close();
}

void AvviaDittaForm(int utente, int finestra)
{
    Avvio a;
    a.controlli = ControlloArchivio;
    a.creaForm = [](TDataModuleCuravelF **dm) -> TFormCuravel * { return new TDittaForm(nullptr, dm); };
    AvviaFinestra(utente, finestra, a);
}

} // namespace curavel
