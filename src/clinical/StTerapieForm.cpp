#include "clinical/StTerapieForm.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <map>

#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Comandi.h"
#include "foundation/DataModuleCuravelF.h"
#include "foundation/IconaCuravel.h"
#include "foundation/KitForm.h"
#include "foundation/RichiestaStampa.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"
#include "platform/IniFile.h"

namespace curavel {

namespace {

const QString ErroreRiversamento =
    QStringLiteral("Errore interno durante il riversamento dei dati nella tabella temporanea di stampa");
const QString Euro = QStringLiteral("€");

// The columns of the two tables, in order, with their types.
const std::pair<const char *, const char *> ColonneTestate[] = {
    {"NPAGINA", "SMALLINT NOT NULL"},
    {"NUMEROPAGINA", "SMALLINT"},
    {"DATAT", "DATE"},
    {"NUMERO", "VARCHAR(12)"},
    {"CLIENTE", "VARCHAR(10)"},
    {"NUMEROIMPEGNATIVAA", "VARCHAR(7)"},
    {"NUMEROIMPEGNATIVAB", "VARCHAR(9)"},
    {"DATAIMPEGNATIVA", "DATE"},
    {"DIAGNOSI", "BLOB SUB_TYPE 1"},
    {"DATAINIZIALE", "DATE"},
    {"DATAFINALE", "DATE"},
    {"SOLOESEGUITO", "SMALLINT"},
    {"RAGSOC", "VARCHAR(64)"},
    {"PI", "VARCHAR(11)"},
    {"CF", "VARCHAR(16)"},
    {"INDIRIZZO", "VARCHAR(32)"},
    {"CAP", "VARCHAR(6)"},
    {"CITTA", "VARCHAR(32)"},
    {"PROVINCIA", "VARCHAR(4)"},
    {"TELEFONO", "VARCHAR(40)"},
    {"TELAB", "VARCHAR(15)"},
    {"TELUFF", "VARCHAR(15)"},
    {"TELCEL", "VARCHAR(15)"},
    {"TELFAX", "VARCHAR(15)"},
    {"CELLRICHIAMIEAVVISI", "VARCHAR(15)"},
    {"MEDICOCURANTE", "VARCHAR(10)"},
    {"MEDICOCURANTERAGSOC", "VARCHAR(64)"},
    {"DATANASCITA", "DATE"},
    {"LUOGONASCITA", "VARCHAR(32)"},
    {"NUMEROLIBRETTOSANITARIO", "VARCHAR(15)"},
    {"NUMEROASL", "INTEGER"},
    {"NOMEDITTA", "VARCHAR(64)"},
    {"TOTALEFISIO", "DECIMAL(15,2)"},
    {"TOTALENONFISIO", "DECIMAL(15,2)"},
    {"TOTALE", "DECIMAL(15,2)"},
};
const std::pair<const char *, const char *> ColonneRighe[] = {
    {"NPAGINA", "INTEGER NOT NULL"},
    {"NRIGA", "SMALLINT NOT NULL"},
    {"NUMERORIGA", "SMALLINT"},
    {"DATA", "VARCHAR(10)"},
    {"ORA", "VARCHAR(10)"},
    {"FIRMA", "VARCHAR(30)"},
    {"PROFESSIONISTA", "VARCHAR(10)"},
    {"PROFESSIONISTADESCRIZIONE", "VARCHAR(30)"},
    {"PRESTAZIONE", "VARCHAR(10)"},
    {"NOTE", "VARCHAR(15)"},
    {"PC", "VARCHAR(2)"},
    {"PRESTFIS", "SMALLINT"},
    {"PROFPERS", "VARCHAR(30)"},
    {"DESCRPERS", "VARCHAR(50)"},
    {"IMPORTOPERS", "DECIMAL(15,2)"},
    {"NUMEROSEDUTE", "INTEGER"},
};

// The width of a VARCHAR column, 0 for any other type.
int larghezza(const char *tipo)
{
    const QString t = QString::fromLatin1(tipo);
    if (!t.startsWith(QLatin1String("VARCHAR(")))
        return 0;
    return t.mid(8, t.indexOf(')') - 8).toInt();
}

// A value as the print column takes it: empty texts as NULL, texts cut to
// the column's width (a longer plan number is printed shortened rather than
// the print refused).
QVariant valore(const QVariant &v, const char *tipo)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString();
        if (t.isEmpty())
            return {};
        const int n = larghezza(tipo);
        return n > 0 ? QVariant(t.left(n)) : QVariant(t);
    }
    return v;
}

QString listaColonne(const std::pair<const char *, const char *> *colonne, size_t n)
{
    QStringList l;
    for (size_t i = 0; i < n; ++i)
        l << QString::fromLatin1(colonne[i].first);
    return l.join(',');
}

QString segnaposti(const std::pair<const char *, const char *> *colonne, size_t n)
{
    QStringList l;
    for (size_t i = 0; i < n; ++i)
        l << ":" + QString::fromLatin1(colonne[i].first);
    return l.join(',');
}

const char *tipoDi(const std::pair<const char *, const char *> *colonne, size_t n, const QString &nome)
{
    for (size_t i = 0; i < n; ++i)
        if (nome == QLatin1String(colonne[i].first))
            return colonne[i].second;
    return "";
}

} // namespace

TStTerapieForm::TStTerapieForm(QWidget *owner, TDataModuleCuravelF **rifDataModule, const QString &idTerapia)
    : TFormStampa(owner, rifDataModule), id_(idTerapia)
{
    setObjectName(QStringLiteral("StTerapieForm"));
    setWindowTitle(QStringLiteral("Stampa terapie"));
    auto *h = new QHBoxLayout(this);
    auto *opzioni = new QGroupBox(QStringLiteral(" Opzioni "), this);
    opzioni->setObjectName(QStringLiteral("GroupOpzioni"));
    auto *o = new QHBoxLayout(opzioni);
    LabelInterspazio = Etichetta(opzioni, QStringLiteral("LabelInterspazio"),
                                 QStringLiteral("N° righe di interspazio tra l'elenco\r\ne il riepilogo delle prestazioni"));
    EditInterspazio = new QSpinBox(opzioni);
    EditInterspazio->setObjectName(QStringLiteral("EditInterspazio"));
    EditInterspazio->setRange(0, 30);
    EditInterspazio->setValue(3);
    o->addWidget(LabelInterspazio);
    o->addWidget(EditInterspazio);
    h->addWidget(opzioni, 1, Qt::AlignTop);
    auto *v = new QVBoxLayout;
    CreaPulsanti(v, 1);
    h->addLayout(v);
    // no action behind it
    ButtonMailConPdf->setEnabled(false);
    Inizializzazione();
    adjustSize();
    setFixedSize(size());
}

TStTerapieForm::~TStTerapieForm()
{
    if (!chiusa_) {
        try {
            EliminaTabelle();
        } catch (const std::exception &) {
        }
    }
}

void TStTerapieForm::Inizializzazione()
{
    CaricaIconaCuravel(this);
    SettaModalitaStampa(0);
    TTabXForm *t = TabX();
    bool intero = false;
    const int interspazio = t->CaricaParametro(QStringLiteral("InterspazioTerapie")).trimmed().toInt(&intero);
    EditInterspazio->setValue(intero ? interspazio : 3);
    NominaTabelle();
    if (EliminaTabelle())
        CreaTabelle();
}

void TStTerapieForm::SettaModalitaStampa(int modo)
{
    modo_ = modo;
    TTabXForm *t = TabX();
    QString progetto = QStringLiteral("Terapie.LST");
    if (modo == 1 || modo == 2) {
        const QString nome =
            Impostazione::Testo(t, modo == 1 ? Chiave::ReportStampa2Terapie : Chiave::ReportStampa3Terapie);
        progetto = QFileInfo(nome).completeBaseName() + ".LST";
    }
    progetto_ = ConSeparatore(t->GetV(ChiaveContesto::BinDir)) + "Report/" + progetto;
    EditInterspazio->setVisible(modo == 0);
    LabelInterspazio->setVisible(modo == 0);
}

bool TStTerapieForm::layoutB() const
{
    return Impostazione::Testo(TabX(), Chiave::TipoReportStampa2Terapie) == QLatin1String("B");
}

bool TStTerapieForm::EliminaTabelle()
{
    IBDatabase *db = TabX()->IBDatabase1;
    bool ok = true;
    for (const QString &tabella : {tabellaTestate_, tabellaRighe_}) {
        IBTransaction tr(nullptr, db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, db, &tr);
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            EliminaTabellaStampa(q, tabella);
            g.Conferma();
        } catch (const IBError &) {
            MessageDlg(tabella == tabellaTestate_
                           ? QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio "
                                            "per la stampa")
                           : QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per "
                                            "la stampa"),
                       TipoMsg::Error, mbOK, this);
            ok = false;
        }
    }
    return ok;
}

bool TStTerapieForm::CreaTabelle()
{
    IBDatabase *db = TabX()->IBDatabase1;
    IBTransaction tr(nullptr, db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, db, &tr);
    q.ParamCheck = false;
    auto crea = [&](const QString &tabella, const auto &colonne, const QString &chiave, const QString &errore) {
        q.SQL = {"CREATE TABLE " + tabella + " ("};
        for (const auto &[nome, tipo] : colonne)
            q.SQL << QString::fromLatin1(nome) + " " + QString::fromLatin1(tipo) + ",";
        q.SQL << "CONSTRAINT " + tabella + "_CHIAVE PRIMARY KEY (" + chiave + "))";
        // each table committed on its own
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        try {
            q.ExecSQL();
        } catch (const IBError &) {
            g.Annulla();
            MessageDlg(errore, TipoMsg::Error, mbOK, this);
            return false;
        }
        g.Conferma();
        return true;
    };
    if (!crea(tabellaTestate_, ColonneTestate, QStringLiteral("NPAGINA"),
              QStringLiteral("Errore interno durante la creazione della tabella di appoggio testate per la stampa")))
        return false;
    if (!crea(tabellaRighe_, ColonneRighe, QStringLiteral("NPAGINA,NRIGA"),
              QStringLiteral("Errore interno durante la creazione della tabella di appoggio righe per la stampa")))
        return false;
    return true;
}

bool TStTerapieForm::scriviTestata(IBTransaction &tr, int pagina, const QVariant &numeroPagina, const QVariant &fisio,
                                   const QVariant &nonFisio, const QVariant &totale)
{
    IBDatabase *db = TabX()->IBDatabase1;
    IBQuery l(nullptr, db, &tr);
    l.SQL = {QStringLiteral("SELECT A.DATA AS DATAT,A.NUMERO,A.CLIENTE,A.NUMEROIMPEGNATIVAA,A.NUMEROIMPEGNATIVAB,"),
             QStringLiteral("A.DATAIMPEGNATIVA,A.DIAGNOSI,A.DATAINIZIALE,A.DATAFINALE,A.SOLOESEGUITO,B.RAGSOC,B.PI,"),
             QStringLiteral("B.CF,B.INDIRIZZO,B.CAP,B.CITTA,B.PROVINCIA,B.TELEFONO,B.TELAB,B.TELUFF,B.TELCEL,B.TELFAX,"),
             QStringLiteral("B.CELLRICHIAMIEAVVISI,B.MEDICOCURANTE,C.RAGSOC AS MEDICOCURANTERAGSOC,B.DATANASCITA,"),
             QStringLiteral("B.LUOGONASCITA,B.NUMEROLIBRETTOSANITARIO,B.NUMEROASL"),
             QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
             QStringLiteral("LEFT JOIN PERSONE C ON (B.MEDICOCURANTE=C.CODICE)"), QStringLiteral("WHERE A.ID=:ID")};
    l.SetParam(QStringLiteral("ID"), id_.toLongLong());
    l.Open();
    constexpr size_t n = std::size(ColonneTestate);
    IBQuery s(nullptr, db, &tr);
    s.SQL = {"INSERT INTO " + tabellaTestate_ + " (" + listaColonne(ColonneTestate, n) + ")",
             "VALUES (" + segnaposti(ColonneTestate, n) + ")"};
    s.SetParam(QStringLiteral("NPAGINA"), pagina);
    s.SetParam(QStringLiteral("NUMEROPAGINA"), numeroPagina);
    for (size_t i = 2; i < n; ++i) {
        const QString nome = QString::fromLatin1(ColonneTestate[i].first);
        if (l.Eof() || l.IndiceCampo(nome) < 0)
            s.SetParam(nome, QVariant());
        else if (nome == QLatin1String("SOLOESEGUITO")) {
            bool numero = false;
            const int v = l.FieldByName(nome).AsString().toInt(&numero);
            s.SetParam(nome, numero ? QVariant(v) : QVariant());
        } else
            s.SetParam(nome, valore(l.FieldByName(nome).Value(), ColonneTestate[i].second));
    }
    l.Close();
    s.SetParam(QStringLiteral("NOMEDITTA"),
               valore(Impostazione::Testo(TabX(), Chiave::RagSocDitta), tipoDi(ColonneTestate, n, "NOMEDITTA")));
    s.SetParam(QStringLiteral("TOTALEFISIO"), fisio);
    s.SetParam(QStringLiteral("TOTALENONFISIO"), nonFisio);
    s.SetParam(QStringLiteral("TOTALE"), totale);
    s.ExecSQL();
    return true;
}

bool TStTerapieForm::scriviRighe(IBTransaction &tr, int pagina, const QString &condizione, const QString &ordine,
                                 int &n)
{
    IBDatabase *db = TabX()->IBDatabase1;
    IBQuery l(nullptr, db, &tr);
    l.SQL = {QStringLiteral("SELECT A.NUMERORIGA,A.DATA,A.ORA,A.PROFESSIONISTA,"),
             QStringLiteral("B.DESCRIZIONE AS PROFESSIONISTADESCRIZIONE,"),
             QStringLiteral("A.PRESTAZIONE,A.NOTE,A.PC,A.PRESTFIS,A.PROFPERS,A.DESCRPERS,A.IMPORTOPERS"),
             QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
             QStringLiteral("WHERE (A.IDTERAPIA=:ID)")};
    if (!condizione.isEmpty())
        l.SQL << condizione;
    l.SQL << ordine;
    l.SetParam(QStringLiteral("ID"), id_.toLongLong());
    constexpr size_t c = std::size(ColonneRighe);
    IBQuery s(nullptr, db, &tr);
    s.SQL = {"INSERT INTO " + tabellaRighe_ + " (" + listaColonne(ColonneRighe, c) + ")",
             "VALUES (" + segnaposti(ColonneRighe, c) + ")"};
    int fisio = 0;
    for (l.Open(); !l.Eof(); l.Next()) {
        const bool prestFis = l.FieldByName(QStringLiteral("PRESTFIS")).AsInteger() == 1;
        s.SetParam(QStringLiteral("NPAGINA"), pagina);
        s.SetParam(QStringLiteral("NRIGA"), n);
        // by date, the physiotherapy lines are counted among themselves
        s.SetParam(QStringLiteral("NUMERORIGA"), modo_ == 1 && prestFis ? ++fisio : n);
        const IBField data = l.FieldByName(QStringLiteral("DATA"));
        s.SetParam(QStringLiteral("DATA"), data.IsNull() ? QVariant() : QVariant(data.AsDate().toString("dd/MM/yyyy")));
        const IBField ora = l.FieldByName(QStringLiteral("ORA"));
        s.SetParam(QStringLiteral("ORA"), ora.IsNull() ? QVariant() : QVariant(ora.AsTime().toString("hh:mm")));
        s.SetParam(QStringLiteral("FIRMA"), QVariant());
        for (const char *nome : {"PROFESSIONISTA", "PROFESSIONISTADESCRIZIONE", "PRESTAZIONE", "NOTE", "PC",
                                 "PROFPERS", "DESCRPERS"})
            s.SetParam(QString::fromLatin1(nome),
                       valore(l.FieldByName(QString::fromLatin1(nome)).Value(), tipoDi(ColonneRighe, c, nome)));
        s.SetParam(QStringLiteral("PRESTFIS"), prestFis ? 1 : 0);
        const IBField importo = l.FieldByName(QStringLiteral("IMPORTOPERS"));
        if (importo.IsNull())
            s.SetParam(QStringLiteral("IMPORTOPERS"), QVariant());
        else
            s.SetParam(QStringLiteral("IMPORTOPERS"), importo.AsImporto());
        s.SetParam(QStringLiteral("NUMEROSEDUTE"), QVariant());
        s.ExecSQL();
        ++n;
    }
    l.Close();
    return true;
}

namespace {
Importo somma(IBDatabase *db, IBTransaction &tr, const QString &id, const QString &condizione)
{
    IBQuery q(nullptr, db, &tr);
    q.SQL = {QStringLiteral("SELECT COALESCE(SUM(IMPORTOPERS),0) AS SOMMA FROM RIGHTER"),
             QStringLiteral("WHERE (IDTERAPIA=:ID)")};
    if (!condizione.isEmpty())
        q.SQL << condizione;
    q.SetParam(QStringLiteral("ID"), id.toLongLong());
    q.Open();
    const Importo s = q.Fields(0).AsImporto();
    q.Close();
    return s;
}
} // namespace

// The print tables filled in a transaction of their own: all or nothing, a
// failure told once.
bool TStTerapieForm::riversa(const std::function<void(IBDatabase *, IBTransaction &)> &corpo)
{
    IBDatabase *db = TabX()->IBDatabase1;
    IBTransaction tr(nullptr, db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    try {
        GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
        corpo(db, tr);
        g.Conferma();
        return true;
    } catch (const IBError &) {
        MessageDlg(ErroreRiversamento, TipoMsg::Error, mbOK, this);
        return false;
    }
}

bool TStTerapieForm::PopolaTabelleA()
{
    return riversa([this](IBDatabase *db, IBTransaction &tr) {
        const QString fis = QStringLiteral("AND(COALESCE(PRESTFIS,0)=1)");
        const QString nonFis = QStringLiteral("AND(COALESCE(PRESTFIS,0)=0)");
        scriviTestata(tr, 1, QVariant(), QVariant::fromValue(somma(db, tr, id_, fis)),
                      QVariant::fromValue(somma(db, tr, id_, nonFis)), QVariant::fromValue(somma(db, tr, id_, {})));
        int n = 1;
        scriviRighe(tr, 1, QString(), modo_ == 1 ? QStringLiteral("ORDER BY A.DATA") : QStringLiteral("ORDER BY A.NUMERORIGA"),
                    n);
        if (modo_ == 0) {
            IBQuery s(nullptr, db, &tr);
            s.SQL = {"INSERT INTO " + tabellaRighe_ +
                         " (NPAGINA,NRIGA,NUMERORIGA,DATA,ORA,FIRMA,PROFESSIONISTADESCRIZIONE,PRESTAZIONE)",
                     QStringLiteral("VALUES (1,:NRIGA,:NRIGA,:DATA,:ORA,:FIRMA,:DESCRIZIONE,:PRESTAZIONE)")};
            auto riga = [&](const QVariant &data, const QVariant &ora, const QVariant &firma, const QVariant &descrizione,
                            const QVariant &prestazione) {
                s.SetParam(QStringLiteral("NRIGA"), n++);
                s.SetParam(QStringLiteral("DATA"), data);
                s.SetParam(QStringLiteral("ORA"), ora);
                s.SetParam(QStringLiteral("FIRMA"), firma);
                s.SetParam(QStringLiteral("DESCRIZIONE"), descrizione);
                s.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
                s.ExecSQL();
            };
            for (int i = 0; i < EditInterspazio->value(); ++i)
                riga({}, {}, {}, {}, {});
            IBQuery l(nullptr, db, &tr);
            l.SQL = {QStringLiteral("SELECT A.PRESTAZIONE,COALESCE(C.PREZZOUNITARIO,0) AS PREZZO,COUNT(*) AS TOT"),
                     QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
                     QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
                     QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"),
                     QStringLiteral("WHERE (A.IDTERAPIA=:ID)"), QStringLiteral("AND(A.PRESTAZIONE IS NOT NULL)"),
                     QStringLiteral("GROUP BY A.PRESTAZIONE,C.PREZZOUNITARIO"),
                     QStringLiteral("ORDER BY A.PRESTAZIONE")};
            l.SetParam(QStringLiteral("ID"), id_.toLongLong());
            Importo totale;
            bool primo = true;
            for (l.Open(); !l.Eof(); l.Next()) {
                const qint64 conta = l.Fields(2).AsInt64();
                const Importo prezzo = l.Fields(1).AsImporto().Arrotondato(2);
                const Importo importo = (l.Fields(1).AsImporto() * conta).Arrotondato(2);
                totale += importo;
                riga(primo ? QVariant(QStringLiteral("Totali")) : QVariant(), "n° " + QString::number(conta),
                     "x " + Euro + " " + TestoBreve(prezzo), "= " + Euro + " " + TestoBreve(importo),
                     l.Fields(0).AsString());
                primo = false;
            }
            l.Close();
            riga({}, {}, QStringLiteral("Totale"), "= " + Euro + " " + TestoBreve(totale.Arrotondato(2)), {});
        }
    });
}

bool TStTerapieForm::PopolaTabelleB()
{
    return riversa([this](IBDatabase *db, IBTransaction &tr) {
        const QString fis = QStringLiteral("AND(COALESCE(PRESTFIS,0)=1)");
        const QString nonFis = QStringLiteral("AND(COALESCE(PRESTFIS,0)=0)");
        const Importo sommaFis = somma(db, tr, id_, fis), sommaNonFis = somma(db, tr, id_, nonFis);
        const QVariant zero = QVariant::fromValue(Importo());
        scriviTestata(tr, 1, 1, zero, QVariant::fromValue(sommaNonFis), zero);
        scriviTestata(tr, 2, 2, QVariant::fromValue(sommaFis), zero, QVariant::fromValue(sommaFis + sommaNonFis));
        int n = 1;
        scriviRighe(tr, 1, QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=0)"), QStringLiteral("ORDER BY A.DATA"), n);
        n = 1;
        scriviRighe(tr, 2, QStringLiteral("AND(COALESCE(A.PRESTFIS,0)=1)"), QStringLiteral("ORDER BY A.DATA"), n);
    });
}

bool TStTerapieForm::PopolaTabelleC()
{
    IBDatabase *db = TabX()->IBDatabase1;
    IBTransaction tr(nullptr, db);
    tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    q.SQL = {"INSERT INTO " + tabellaTestate_ +
                 " (NPAGINA,CLIENTE,DATAINIZIALE,DATAFINALE,RAGSOC,PI,CF,INDIRIZZO,CAP,CITTA,PROVINCIA,TOTALE)",
             QStringLiteral("SELECT 1,A.CLIENTE,A.DATAINIZIALE,A.DATAFINALE,B.RAGSOC,B.PI,B.CF,"
                            "SUBSTRING(B.INDIRIZZO FROM 1 FOR 32),B.CAP,B.CITTA,B.PROVINCIA,"),
             QStringLiteral("(SELECT SUM(COALESCE(A1.IMPORTOPERS,C1.PREZZOUNITARIO)) FROM RIGHTER A1"),
             QStringLiteral("LEFT JOIN PROFAPP B1 ON (A1.PROFESSIONISTA=B1.CODICE)"),
             QStringLiteral("LEFT JOIN PRESTAZ C1 ON (B1.CODICECOLLEGAMENTO=C1.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A1.PRESTAZIONE=C1.CODICEPRESTAZIONE) WHERE A1.IDTERAPIA=A.ID)"),
             QStringLiteral("FROM TERAPIE A LEFT JOIN CLIENTI B ON (A.CLIENTE=B.CODICE)"),
             QStringLiteral("WHERE A.ID=:ID")};
    q.SetParam(QStringLiteral("ID"), id_.toLongLong());
    try {
        q.ExecSQL();
    } catch (const IBError &e) {
        g.Annulla();
        MessageDlg("Errore interno durante la preparazione dei dati (testata) per la stampa:\r" + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    // the groups numbered in the order they are written
    q.SQL = {"INSERT INTO " + tabellaRighe_ +
                 " (NPAGINA,NRIGA,PROFESSIONISTA,PROFESSIONISTADESCRIZIONE,PRESTAZIONE,DESCRPERS,IMPORTOPERS,"
                 "NUMEROSEDUTE)",
             QStringLiteral("SELECT 1,ROW_NUMBER() OVER (),A.PROFESSIONISTA,"),
             QStringLiteral("SUBSTRING(COALESCE(A.PROFPERS,B.DESCRIZIONE) FROM 1 FOR 30),A.PRESTAZIONE,"),
             // the two descriptions with a blank between them (none after the first alone)
             QStringLiteral("SUBSTRING(COALESCE(A.DESCRPERS,TRIM(COALESCE(C.DESCRIZIONE1,'')||' '||"
                            "COALESCE(C.DESCRIZIONE2,''))) FROM 1 FOR 50),"),
             QStringLiteral("SUM(COALESCE(A.IMPORTOPERS,C.PREZZOUNITARIO)),COUNT(*)"),
             QStringLiteral("FROM RIGHTER A LEFT JOIN PROFAPP B ON (A.PROFESSIONISTA=B.CODICE)"),
             QStringLiteral("LEFT JOIN PRESTAZ C ON (B.CODICECOLLEGAMENTO=C.CODICEPROFESSIONISTA)"),
             QStringLiteral("AND(A.PRESTAZIONE=C.CODICEPRESTAZIONE)"), QStringLiteral("WHERE A.IDTERAPIA=:ID"),
             QStringLiteral("GROUP BY A.PROFESSIONISTA,A.PRESTAZIONE,A.PROFPERS,B.DESCRIZIONE,A.DESCRPERS,"
                            "C.DESCRIZIONE1,C.DESCRIZIONE2")};
    q.SetParam(QStringLiteral("ID"), id_.toLongLong());
    try {
        q.ExecSQL();
    } catch (const IBError &e) {
        g.Annulla();
        MessageDlg("Errore interno durante la preparazione dei dati (righe) per la stampa:\r" + e.Messaggio(),
                   TipoMsg::Error, mbOK, this);
        return false;
    }
    g.Conferma();
    return true;
}

bool TStTerapieForm::SvuotaTabelle()
{
    IBDatabase *db = TabX()->IBDatabase1;
    for (const QString &tabella : {tabellaTestate_, tabellaRighe_}) {
        IBTransaction tr(nullptr, db);
        tr.Params = {OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
        IBQuery q(nullptr, db, &tr);
        q.ParamCheck = false;
        q.SQL = {"DELETE FROM " + tabella};
        try {
            GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
            q.ExecSQL();
            g.Conferma();
        } catch (const IBError &) {
            MessageDlg(tabella == tabellaTestate_
                           ? QStringLiteral("Errore interno durante l'eliminazione della tabella testate di appoggio "
                                            "per la stampa")
                           : QStringLiteral("Errore interno durante l'eliminazione della tabella righe di appoggio per "
                                            "la stampa"),
                       TipoMsg::Error, mbOK, this);
            return false;
        }
    }
    return true;
}

bool TStTerapieForm::Popola()
{
    return modo_ == 2 ? PopolaTabelleC() : modo_ == 1 && layoutB() ? PopolaTabelleB() : PopolaTabelleA();
}

void TStTerapieForm::ButtonAnteprimaClick() { Esegui(Anteprima); }
void TStTerapieForm::ButtonStampaClick() { Esegui(Stampa); }
void TStTerapieForm::ButtonStampaMultiOpzClick() { Esegui(StampaMultiOpz); }
void TStTerapieForm::ButtonEditaClick() { Esegui(Edita); }

void TStTerapieForm::closeEvent(QCloseEvent *e)
{
    TFormCuravel::closeEvent(e);
    if (!e->isAccepted())
        return;
    TTabXForm *t = TabX();
    t->ScriviParametroPlimbar(t->Ditta, QStringLiteral("InterspazioTerapie"), QString::number(EditInterspazio->value()));
    EliminaTabelle();
    chiusa_ = true;
}

} // namespace curavel
