#include "clinical/StRefertiForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString Progetto = QStringLiteral("Referti1.LST");

QVariant testoONull(const QString &t, int massimo)
{
    return t.isEmpty() ? QVariant() : QVariant(t.left(massimo));
}

} // namespace

TStRefertiForm::TStRefertiForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &codiceReferto)
    : TFormCuravel(owner, rifDataModule), codice_(codiceReferto)
{
    setObjectName(QStringLiteral("StRefertiForm"));
    setWindowTitle(QStringLiteral("Stampa referti"));
    IBDatabase *db = TabX()->IBDatabase1;
    Transazione2 = new IBTransaction(this, db);
    Transazione2->setObjectName(QStringLiteral("Transazione2"));
    Transazione2->Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    QueryAux1 = new IBQuery(this, db, Transazione2);
    QueryAux1->setObjectName(QStringLiteral("QueryAux1"));
    QueryAux2 = new IBQuery(this, db, Transazione2);
    QueryAux2->setObjectName(QStringLiteral("QueryAux2"));
    QueryAux1->ParamCheck = QueryAux2->ParamCheck = false;

    auto *colonna = new QVBoxLayout(this);
    ButtonAnteprima = Pulsante(this, QStringLiteral("ButtonAnteprima"), QStringLiteral("&Anteprima"));
    ButtonStampa = Pulsante(this, QStringLiteral("ButtonStampa"), QStringLiteral("&Stampa"));
    ButtonStampaMultiOpz = Pulsante(this, QStringLiteral("ButtonStampaMultiOpz"), QStringLiteral("Stampa &Multiop."));
    ButtonEdita = Pulsante(this, QStringLiteral("ButtonEdita"), QStringLiteral("&Edita Report"));
    ButtonMailConPdf = Pulsante(this, QStringLiteral("ButtonMailConPdf"), QStringLiteral("Mail Con &PDF"));
    ButtonChiudi = Pulsante(this, QStringLiteral("ButtonChiudi"), QStringLiteral("Ch&iudi"));
    for (QPushButton *b : {ButtonAnteprima, ButtonStampa, ButtonStampaMultiOpz, ButtonEdita, ButtonMailConPdf, ButtonChiudi})
        colonna->addWidget(b);
    Collega(ButtonAnteprima, &QPushButton::clicked, this, [this] { esegui(Anteprima); });
    Collega(ButtonStampa, &QPushButton::clicked, this, [this] { esegui(Stampa); });
    Collega(ButtonStampaMultiOpz, &QPushButton::clicked, this, [this] { esegui(StampaMultiOpz); });
    Collega(ButtonEdita, &QPushButton::clicked, this, [this] { esegui(Edita); });
    // a report is not mailed: the button is there and does nothing
    Collega(ButtonChiudi, &QPushButton::clicked, this, [this] { close(); });

    Inizializzazione();
    FinestraFissa(this, true);
}

TStRefertiForm::~TStRefertiForm() = default;

void TStRefertiForm::CaricaIcona() { CaricaIconaCuravel(this); }

void TStRefertiForm::Inizializzazione()
{
    TTabXForm *t = TabX();
    CaricaIcona();
    Transazione2->StartTransaction();
    progetto_ = ConSeparatore(t->GetV(ChiaveContesto::BinDir)) + "Report/" + Progetto;
    const QString base = "TMP_ST_USER" + QString::number(t->GetNumUser()) + "_" +
                         t->ValoreGeneratore(QStringLiteral("PLEVONCOUNTER"));
    tabellaTestate_ = base + "_T";
    tabellaRighe_ = base + "_R";
    if (EliminaTabelle())
        CreaTabelle();
}

bool TStRefertiForm::EliminaTabelle()
{
    return EliminaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

void TStRefertiForm::CreaTabelle()
{
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->StartTransaction();
    IBQuery q(nullptr, TabX()->IBDatabase1, Transazione2);
    q.ParamCheck = false;
    q.SQL = {"CREATE TABLE " + tabellaTestate_ + " (", QStringLiteral("NPAGINA SMALLINT NOT NULL,"),
             QStringLiteral("CITTA VARCHAR(32),"), QStringLiteral("NOMINATIVOCLIENTE VARCHAR(64),"),
             QStringLiteral("NOMINATIVOPROFESS VARCHAR(70),"), QStringLiteral("DATA DATE,"),
             "CONSTRAINT " + tabellaTestate_ + "_CHIAVE PRIMARY KEY (NPAGINA))"};
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        if (Transazione2->InTransaction())
            Transazione2->Rollback();
        MessageDlg(QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa"),
                   TipoMsg::Error, mbOK);
        return;
    }
    q.SQL = {"CREATE TABLE " + tabellaRighe_ + " (", QStringLiteral("NPAGINA INTEGER NOT NULL,"),
             QStringLiteral("NRIGA SMALLINT NOT NULL,"), QStringLiteral("PRESTAZIONE BLOB,"), QStringLiteral("TESTO BLOB,"),
             "CONSTRAINT " + tabellaRighe_ + "_CHIAVE PRIMARY KEY", QStringLiteral("(NPAGINA,NRIGA))")};
    try {
        q.ExecSQL();
        Transazione2->Commit();
    } catch (const IBError &) {
        if (Transazione2->InTransaction())
            Transazione2->Rollback();
        MessageDlg(QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa"),
                   TipoMsg::Error, mbOK);
    }
}

bool TStRefertiForm::PopolaTabelle()
{
    if (Transazione2->InTransaction())
        Transazione2->Commit();
    Transazione2->StartTransaction();
    // statements of their own, freed on return: a prepared statement would
    // keep the print tables in use and stop their drop
    IBQuery leggi(nullptr, TabX()->IBDatabase1, Transazione2);
    IBQuery scrivi(nullptr, TabX()->IBDatabase1, Transazione2);
    try {
        leggi.SQL = {QStringLiteral("SELECT A.DATA,A.PRESTAZIONE,A.TESTO,"),
                     QStringLiteral("B.RAGSOC AS NOMINATIVOCLIENTE,C.SPECIALITA,"),
                     QStringLiteral("C.TITOLO,C.RAGSOC AS RAGSOC_PROF"),
                     QStringLiteral("FROM REFERTI A LEFT JOIN CLIENTI B ON"), QStringLiteral("(A.CODICEPAZIENTE=B.CODICE)"),
                     QStringLiteral("LEFT JOIN PROFESS C ON"), QStringLiteral("(A.CODICEPROFESSIONISTA=C.CODICE)"),
                     QStringLiteral("WHERE A.CODICE=:CODICE")};
        leggi.SetParam(QStringLiteral("CODICE"), codice_.toLongLong());
        leggi.Open();
        if (leggi.Eof()) {
            leggi.Close();
            Transazione2->RollbackRetaining();
            MessageDlg(QStringLiteral("Il record selezionato è stato cancellato da un altro utente"), TipoMsg::Warning,
                       mbOK);
            return false;
        }
        // the speciality stands for the professional; else title and name
        QString professionista = leggi.FieldByName(QStringLiteral("SPECIALITA")).AsString();
        if (professionista.isEmpty()) {
            const QString titolo = leggi.FieldByName(QStringLiteral("TITOLO")).AsString();
            const QString nome = leggi.FieldByName(QStringLiteral("RAGSOC_PROF")).AsString();
            professionista = titolo.isEmpty() ? nome : titolo + " " + nome;
        }
        const IBField data = leggi.FieldByName(QStringLiteral("DATA"));
        const QVariant dataReferto = data.IsNull() ? QVariant() : QVariant(data.AsDate());
        const QString cliente = leggi.FieldByName(QStringLiteral("NOMINATIVOCLIENTE")).AsString();
        const IBField p = leggi.FieldByName(QStringLiteral("PRESTAZIONE")), t = leggi.FieldByName(QStringLiteral("TESTO"));
        const QVariant prestazione = p.IsNull() ? QVariant() : QVariant(p.AsString());
        const QVariant testo = t.IsNull() ? QVariant() : QVariant(t.AsString());
        leggi.Close();

        scrivi.SQL = {"INSERT INTO " + tabellaTestate_ + " (NPAGINA,",
                      QStringLiteral("CITTA,NOMINATIVOCLIENTE,NOMINATIVOPROFESS,DATA) VALUES("),
                      QStringLiteral("1,:CITTA,:CLIENTE,:PROFESSIONISTA,:DATA)")};
        scrivi.SetParam(QStringLiteral("CITTA"), testoONull(Impostazione::Testo(TabX(), Chiave::CittaDitta), 32));
        scrivi.SetParam(QStringLiteral("CLIENTE"), testoONull(cliente, 64));
        scrivi.SetParam(QStringLiteral("PROFESSIONISTA"), testoONull(professionista, 70));
        scrivi.SetParam(QStringLiteral("DATA"), dataReferto);
        scrivi.ExecSQL();
        scrivi.SQL = {"INSERT INTO " + tabellaRighe_ + " (NPAGINA,NRIGA,", QStringLiteral("PRESTAZIONE,TESTO) VALUES("),
                      QStringLiteral("1,1,:PRESTAZIONE,:TESTO)")};
        scrivi.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
        scrivi.SetParam(QStringLiteral("TESTO"), testo);
        scrivi.ExecSQL();
        Transazione2->CommitRetaining();
        return true;
    } catch (const IBError &) {
        if (Transazione2->InTransaction())
            Transazione2->RollbackRetaining();
        MessageDlg(QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa"),
                   TipoMsg::Error, mbOK);
        return false;
    }
}

void TStRefertiForm::SvuotaTabelle()
{
    SvuotaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

namespace {

TRichiestaStampa richiesta(TTabXForm *t, TStRefertiForm::Azione azione)
{
    TRichiestaStampa r(t);
    r.NomeFileReport = Progetto;
    r.TitoloStampa = azione == TStRefertiForm::Edita ? QStringLiteral("Editazione stampa referti")
                                                     : QStringLiteral("Stampa referto");
    switch (azione) {
    case TStRefertiForm::Anteprima: r.Modo = TRichiestaStampa::Anteprima; break;
    case TStRefertiForm::Stampa: r.Modo = TRichiestaStampa::Stampa; break;
    case TStRefertiForm::StampaMultiOpz: r.Modo = TRichiestaStampa::StampaConOpzioni; break;
    case TStRefertiForm::Edita: r.Modo = TRichiestaStampa::Progettazione; break;
    }
    return r;
}

} // namespace

void TStRefertiForm::esegui(Azione azione)
{
    // Whatever ends the action empties the tables: the next one meets none of these rows.
    try {
        if (PopolaTabelle()) {
            TRichiestaStampa r = richiesta(TabX(), azione);
            r.EseguiSuTabelle(tabellaTestate_, tabellaRighe_);
            if (azione == Edita)
                DataModule()->PuliziaFileTemporaneiStampa(progetto_);
        }
    } catch (...) {
        SvuotaTabelle();
        throw;
    }
    SvuotaTabelle();
}

void TStRefertiForm::closeEvent(QCloseEvent *e)
{
    if (!chiusa_) {
        chiusa_ = true;
        EliminaTabelle();
    }
    TFormCuravel::closeEvent(e);
}

} // namespace curavel
