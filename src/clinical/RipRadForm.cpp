#include "clinical/RipRadForm.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/ScrittureAgenda.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/Dialoghi.h"
#include "platform/Formati.h"
#include "platform/IBDatabase.h"
#include "platform/CalcoliImporto.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

std::optional<int> intero(const QString &t)
{
    bool ok = false;
    const int v = t.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

QVariant testoONull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }

} // namespace

TRipRadForm::TRipRadForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idScheda,
                         const QString &ora, const QString &codiceStanza)
    : TFormCuravel(owner, rifDataModule), idScheda_(idScheda), ora_(ora), stanza_(codiceStanza)
{
    setObjectName(QStringLiteral("RipRadForm"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    v->addLayout(g);
    int r = 0;
    auto sola = [&](const QString &etichetta, const QString &nome) {
        QLineEdit *e = CampoSolaLettura(this, nome);
        g->addWidget(Etichetta(this, "Label" + nome, etichetta), r, 0);
        g->addWidget(e, r++, 1);
        return e;
    };
    auto campo = [&](const QString &etichetta, const QString &nome, QWidget *e) {
        g->addWidget(PulsanteDidascalia(this, "Button" + nome, etichetta, e), r, 0);
        g->addWidget(e, r++, 1);
    };
    EditDataPrestazione = sola(QStringLiteral("Data"), QStringLiteral("EditDataPrestazione"));
    EditCodiceCliente = sola(QStringLiteral("Cliente"), QStringLiteral("EditCodiceCliente"));
    StaticRagSoc = sola(QStringLiteral("Nominativo"), QStringLiteral("StaticRagSoc"));
    StaticIndirizzo = sola(QStringLiteral("Indirizzo"), QStringLiteral("StaticIndirizzo"));
    StaticCap = sola(QStringLiteral("CAP"), QStringLiteral("StaticCap"));
    StaticCitta = sola(QStringLiteral("Città"), QStringLiteral("StaticCitta"));
    StaticProv = sola(QStringLiteral("Prov."), QStringLiteral("StaticProv"));
    EditLibrettoSanitario = sola(QStringLiteral("Libretto sanitario"), QStringLiteral("EditLibrettoSanitario"));
    ComboSesso = new QComboBox(this);
    ComboSesso->setObjectName(QStringLiteral("ComboSesso"));
    ComboSesso->addItems({QString(), QStringLiteral("M"), QStringLiteral("F")});
    ComboSesso->setCurrentIndex(-1);
    campo(QStringLiteral("Sesso"), QStringLiteral("Sesso"), ComboSesso);
    EditEta = Campo(this, QStringLiteral("EditEta"), 3);
    campo(QStringLiteral("Età"), QStringLiteral("Eta"), EditEta);
    EditTipoRad = Campo(this, QStringLiteral("EditTipoRad"), 10);
    campo(QStringLiteral("Tipo Radiogr."), QStringLiteral("TipoRad"), EditTipoRad);
    StaticDescrRad = CampoSolaLettura(this, QStringLiteral("StaticDescrRad"));
    g->addWidget(StaticDescrRad, r++, 1);
    EditNProiezioni = Campo(this, QStringLiteral("EditNProiezioni"), 5);
    EditNProiezioni->setText(QStringLiteral("1"));
    campo(QStringLiteral("N. proiezioni"), QStringLiteral("NProiezioni"), EditNProiezioni);
    EditTempoScopia = Campo(this, QStringLiteral("EditTempoScopia"), 9);
    campo(QStringLiteral("Tempo Scopia"), QStringLiteral("TempoScopia"), EditTempoScopia);
    EditDAPUnitario = sola(QStringLiteral("DAP unitario"), QStringLiteral("EditDAPUnitario"));
    EditDAP = Campo(this, QStringLiteral("EditDAP"), 9);
    campo(QStringLiteral("DAP Tot.(mGy)"), QStringLiteral("DAP"), EditDAP);
    v->addLayout(RigaOkCancel(this, ButtonOk, ButtonCancel, QStringLiteral("Ok"), QStringLiteral("Cancel")));
    TimerTipoRad = TimerDigitazione(this, QStringLiteral("TimerTipoRad"));

    Collega(EditTipoRad, &QLineEdit::textChanged, this, [this] {
        StaticDescrRad->clear();
        TimerTipoRad->start();
    });
    Collega(TimerTipoRad, &QTimer::timeout, this, [this] { TimerTipoRadTimer(); });
    Collega(ButtonOk, &QPushButton::clicked, this, [this] { ButtonOkClick(); });
    EditNProiezioni->installEventFilter(this);
    Inizializzazione();
}

bool TRipRadForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditNProiezioni && e->type() == QEvent::FocusIn)
        EseguiComando(this, [this] { EditNProiezioniEnter(); });
    else if (o == EditNProiezioni && e->type() == QEvent::FocusOut)
        EseguiComando(this, [this] { EditNProiezioniExit(); });
    return TFormCuravel::eventFilter(o, e);
}

int TRipRadForm::Eta(const QDate &nascita, const QDate &oggi)
{
    // whole days times 100 over 36525: no rounding of a real on the way
    return int(qAbs(nascita.daysTo(oggi)) * 100 / 36525);
}

QString TRipRadForm::DAPTotale(const QString &unitario, int proiezioni)
{
    const auto u = Importo::DaTesto(unitario.trimmed());
    if (!u)
        return QString();
    const qint64 v = (*u * proiezioni).Decimillesimi();
    qint64 q = v / Importo::Unita, resto = v % Importo::Unita;
    if (resto < 0) {
        resto += Importo::Unita;
        --q;
    }
    if (resto > Importo::Unita / 2 || (resto == Importo::Unita / 2 && q % 2 != 0))
        ++q;
    return QString::number(q);
}

void TRipRadForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    ImpostaTitolo(QStringLiteral("Riporta radiografia nello storico"));
    const auto ora = FormatiLibreria().StrToTime(ora_);
    IBDatabase *db = TabX()->IBDatabase1;
    IBTransaction tr(nullptr, db);
    tr.StartTransaction();
    IBQuery q(nullptr, db, &tr);
    q.SQL = {QStringLiteral("SELECT A.DATA,B.CODICECLIENTE,B.NOTE,D.RAGSOC,D.INDIRIZZO,"),
             QStringLiteral("D.CAP,D.CITTA,D.PROVINCIA,D.NUMEROLIBRETTOSANITARIO,"),
             QStringLiteral("D.SESSO,D.DATANASCITA,C.CODICE AS TIPORAD"),
             QStringLiteral("FROM AGETEST A LEFT JOIN AGERIG B ON (A.ID=B.IDSCHEDA)"),
             QStringLiteral("LEFT JOIN NOMIRAD C ON (B.CODICEPRESTAZIONE=C.CODICELISTINO)"),
             QStringLiteral("LEFT JOIN CLIENTI D ON (B.CODICECLIENTE=D.CODICE)"),
             QStringLiteral("WHERE (A.ID=:IDSCHEDA)"), QStringLiteral("AND(B.ORA=:ORA)"),
             QStringLiteral("AND(B.CODICESTANZA=:CODICESTANZA)")};
    bool idOk = false;
    const qint64 id = idScheda_.toLongLong(&idOk);
    q.SetParam(QStringLiteral("IDSCHEDA"), idOk ? QVariant(id) : QVariant());
    q.SetParam(QStringLiteral("ORA"), ora ? QVariant(QTime(ora->hour(), ora->minute())) : QVariant());
    q.SetParam(QStringLiteral("CODICESTANZA"), intero(stanza_) ? QVariant(*intero(stanza_)) : QVariant());
    q.Open();
    trovato_ = !q.Eof();
    if (trovato_) {
        EditDataPrestazione->setText(FormatiLibreria().DateToStr(q.Fields(0).AsDate()));
        EditCodiceCliente->setText(q.Fields(1).AsString());
        note_ = q.Fields(2).AsString();
        StaticRagSoc->setText(q.Fields(3).AsString());
        StaticIndirizzo->setText(q.Fields(4).AsString());
        StaticCap->setText(q.Fields(5).AsString());
        StaticCitta->setText(q.Fields(6).AsString());
        StaticProv->setText(q.Fields(7).AsString());
        EditLibrettoSanitario->setText(q.Fields(8).AsString());
        const QString sesso = q.Fields(9).AsString();
        ComboSesso->setCurrentIndex(sesso == QLatin1String("M") ? 1 : sesso == QLatin1String("F") ? 2 : -1);
        if (!q.Fields(10).IsNull())
            EditEta->setText(QString::number(Eta(q.Fields(10).AsDate(), QDate::currentDate())));
        EditTipoRad->setText(q.Fields(11).AsString());
    }
    q.Close();
    tr.Commit();
    if (!trovato_)
        Avviso(QStringLiteral("L'appuntamento selezionato non è più presente in agenda"), this);
}

void TRipRadForm::TimerTipoRadTimer()
{
    TimerTipoRad->stop();
    const QString codice = EditTipoRad->text();
    if (codice.isEmpty())
        return;
    IBDatabase *db = TabX()->IBDatabase1;
    LetturaIsolata lettura(db, {});
    IBQuery &q = lettura.Query();
    q.SQL = {QStringLiteral("SELECT DESCRIZIONE,TEMPOSCOPIA,DAP FROM NOMIRAD"),
             QStringLiteral("WHERE CODICE=CAST(:CODICE AS VARCHAR(255))")};
    q.SetParam(QStringLiteral("CODICE"), ApostrofoInAcuto(codice));
    q.Open();
    if (!q.Eof()) {
        StaticDescrRad->setText(q.Fields(0).AsString());
        EditTempoScopia->setText(q.Fields(1).AsString());
        const QString dap = q.Fields(2).IsNull() ? QString() : TestoBreve(q.Fields(2).AsImporto());
        EditDAPUnitario->setText(dap);
        // one projection's DAP, whatever the projections
        EditDAP->setText(dap);
    }
}

void TRipRadForm::EditNProiezioniEnter() { proiezioni_ = intero(EditNProiezioni->text()).value_or(0); }

void TRipRadForm::EditNProiezioniExit()
{
    if (EditDAPUnitario->text().isEmpty())
        return;
    const int nuove = intero(EditNProiezioni->text()).value_or(0);
    if (nuove != proiezioni_ &&
        Conferma(QStringLiteral("Il numero delle proiezioni è cambiato: ricalcolo il DAP?"), this))
        EditDAP->setText(DAPTotale(EditDAPUnitario->text(), nuove));
    proiezioni_ = nuove;
}

void TRipRadForm::ButtonOkClick()
{
    const std::pair<QLineEdit *, const char *> controlli[] = {
        {EditEta, "Specificare un'età valida"},
        {EditNProiezioni, "Specificare un numero di proiezioni valido"},
        {EditTempoScopia, "Specificare un tempo scopia valido"},
        {EditDAP, "Specificare un valore valido per DAP"},
    };
    for (const auto &[campo, messaggio] : controlli) {
        if (!campo->text().trimmed().isEmpty() && !intero(campo->text())) {
            RifiutaCampo(campo, QString::fromUtf8(messaggio), this);
            return;
        }
    }
    if (!trovato_) {
        Avviso(QStringLiteral("L'appuntamento selezionato non è più presente in agenda"), this);
        return;
    }
    auto numero = [](QLineEdit *e) {
        const auto v = intero(e->text());
        return v ? QVariant(*v) : QVariant();
    };
    const auto data = FormatiLibreria().StrToDate(EditDataPrestazione->text());
    const auto ora = FormatiLibreria().StrToTime(ora_);
    IBDatabase *db = TabX()->IBDatabase1;
    IBTransaction tr(nullptr, db);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    IBQuery q(nullptr, db, &tr);
    q.SQL = {QStringLiteral("INSERT INTO STORAD(ID,DATAPRESTAZIONE,CODICECLIENTE,RAGSOC,INDIRIZZO,CAP,CITTA,PROVINCIA,"),
             QStringLiteral("LIBRETTOSANITARIO,SESSO,ETA,TIPORADIOGRAFIA,NUMEROPROIEZIONI,TEMPOSCOPIA,DAP) VALUES("),
             QStringLiteral("GEN_ID(IDSTORADCOUNTER,1),:DATAPRESTAZIONE,:CODICECLIENTE,:RAGSOC,:INDIRIZZO,:CAP,"),
             QStringLiteral(":CITTA,:PROVINCIA,:LIBRETTOSANITARIO,:SESSO,:ETA,:TIPORADIOGRAFIA,:NUMEROPROIEZIONI,"),
             QStringLiteral(":TEMPOSCOPIA,:DAP)")};
    q.SetParam(QStringLiteral("DATAPRESTAZIONE"), data ? QVariant(*data) : QVariant());
    q.SetParam(QStringLiteral("CODICECLIENTE"), testoONull(EditCodiceCliente->text()));
    q.SetParam(QStringLiteral("RAGSOC"), testoONull(StaticRagSoc->text()));
    q.SetParam(QStringLiteral("INDIRIZZO"), testoONull(StaticIndirizzo->text()));
    q.SetParam(QStringLiteral("CAP"), testoONull(StaticCap->text()));
    q.SetParam(QStringLiteral("CITTA"), testoONull(StaticCitta->text()));
    q.SetParam(QStringLiteral("PROVINCIA"), testoONull(StaticProv->text()));
    q.SetParam(QStringLiteral("LIBRETTOSANITARIO"), testoONull(EditLibrettoSanitario->text()));
    q.SetParam(QStringLiteral("SESSO"), testoONull(ComboSesso->currentText()));
    q.SetParam(QStringLiteral("ETA"), numero(EditEta));
    q.SetParam(QStringLiteral("TIPORADIOGRAFIA"), testoONull(ApostrofoInAcuto(EditTipoRad->text())));
    q.SetParam(QStringLiteral("NUMEROPROIEZIONI"), numero(EditNProiezioni));
    q.SetParam(QStringLiteral("TEMPOSCOPIA"), numero(EditTempoScopia));
    q.SetParam(QStringLiteral("DAP"), numero(EditDAP));
    try {
        q.ExecSQL();
    } catch (const IBError &) {
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante l'inserimento della radiografia"), TipoMsg::Error, mbOK,
                   this);
        return;
    }
    // the agenda's lock goes just before the write; the register row and the
    // note are committed together
    DataModule()->CheckLockAgeRig(QString(), QString(), QString(), false);
    QString note = note_;
    note.replace(QLatin1String("--"), QLatin1String("##"));
    const ChiaveAppuntamento chiave{idScheda_.toLongLong(),
                                    ora ? QVariant(QTime(ora->hour(), ora->minute())) : QVariant(),
                                    intero(stanza_) ? QVariant(*intero(stanza_)) : QVariant()};
    try {
        ScrittureAppuntamenti().AggiornaInTransazione(&tr, chiave, {{QStringLiteral("NOTE"), note, {}}});
        g.Conferma();
    } catch (const IBError &) {
        g.Annulla();
        MessageDlg(QStringLiteral("Errore interno durante l'aggiornamento delle note"), TipoMsg::Error, mbOK, this);
        return;
    }
    done(mrOk);
}

} // namespace curavel
