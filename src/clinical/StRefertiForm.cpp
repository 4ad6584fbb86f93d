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
    : TFormStampa(owner, rifDataModule), codice_(codiceReferto)
{
    setObjectName(QStringLiteral("StRefertiForm"));
    setWindowTitle(QStringLiteral("Stampa referti"));
    CreaTransazione();
    QueryAux1->ParamCheck = QueryAux2->ParamCheck = false;

    // a report is not mailed: the button is there and does nothing
    CreaPulsanti(new QVBoxLayout(this), -1);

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
    NominaTabelle();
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
    GuardiaScrittura g(Transazione2, GuardiaScrittura::Fine::Chiudendo);
    IBQuery q(nullptr, TabX()->IBDatabase1, Transazione2);
    q.ParamCheck = false;
    q.SQL = {"CREATE TABLE " + tabellaTestate_ + " (", QStringLiteral("NPAGINA SMALLINT NOT NULL,"),
             QStringLiteral("CITTA VARCHAR(32),"), QStringLiteral("NOMINATIVOCLIENTE VARCHAR(64),"),
             QStringLiteral("NOMINATIVOPROFESS VARCHAR(70),"), QStringLiteral("DATA DATE,"),
             "CONSTRAINT " + tabellaTestate_ + "_CHIAVE PRIMARY KEY (NPAGINA))"};
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa"),
                   TipoMsg::Error, mbOK);
        return;
    }
    q.SQL = {"CREATE TABLE " + tabellaRighe_ + " (", QStringLiteral("NPAGINA INTEGER NOT NULL,"),
             QStringLiteral("NRIGA SMALLINT NOT NULL,"), QStringLiteral("PRESTAZIONE BLOB,"), QStringLiteral("TESTO BLOB,"),
             "CONSTRAINT " + tabellaRighe_ + "_CHIAVE PRIMARY KEY", QStringLiteral("(NPAGINA,NRIGA))")};
    try {
        q.ExecSQL();
        g.Conferma();
    } catch (const IBError &) {
        g.Annulla();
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
        GuardiaScrittura g(Transazione2);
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
            g.Annulla();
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
        g.Conferma();
        return true;
    } catch (const IBError &) {
        MessageDlg(QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa"),
                   TipoMsg::Error, mbOK);
        return false;
    }
}

void TStRefertiForm::SvuotaTabelle()
{
    SvuotaTabelleStampa(TabX(), Transazione2, tabellaTestate_, tabellaRighe_);
}

QString TStRefertiForm::Titolo(Azione azione)
{
    return azione == Edita ? QStringLiteral("Editazione stampa referti") : QStringLiteral("Stampa referto");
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
