#include "query/MotoreQuery.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/Comandi.h"
#include "foundation/ModelloQuery.h"
#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"
#include "platform/Paradox.h"
#include "query/SQLParadox.h"

namespace curavel {

namespace {

void avvisa(const QString &testo, QWidget *w) { MessageDlg(testo, TipoMsg::Warning, mbOK, w); }

// A statement the engine refuses or the Paradox tables could not run, in
// "Errore.sql" as the database layer writes every failed statement.
void scriviErrore(const QStringList &sql)
{
    IBQuery q;
    q.SQL = sql;
    q.ScriviErrore();
}

int tipoParadox(TipoCampoParadox t)
{
    switch (t) {
    case TipoCampoParadox::Alfa:
        return TipoCampo::Testo;
    case TipoCampoParadox::Data:
        return TipoCampo::Data;
    case TipoCampoParadox::Breve:
        return TipoCampo::Breve;
    case TipoCampoParadox::Lungo:
        return TipoCampo::Intero;
    case TipoCampoParadox::Valuta:
        return TipoCampo::Valuta;
    case TipoCampoParadox::Numero:
        return TipoCampo::Virgola;
    case TipoCampoParadox::Logico:
        return TipoCampo::Logico;
    case TipoCampoParadox::Memo:
        return TipoCampo::Memo;
    case TipoCampoParadox::Blob:
        return TipoCampo::Blob;
    case TipoCampoParadox::Ora:
        return TipoCampo::Ora;
    case TipoCampoParadox::DataOra:
        return TipoCampo::DataOra;
    case TipoCampoParadox::AutoIncremento:
        return 14;
    case TipoCampoParadox::BCD:
        return TipoCampo::Decimale;
    case TipoCampoParadox::Byte:
        return 12;
    }
    return TipoCampo::NonTrovato;
}

// The linked-table row above a linked field's row: its table name and folder.
const RigaGriglia *tabellaDelCampo(const TGrigliaCampi &g, const QString &nome, bool conRight)
{
    const int i = g.IndiceDiNome(nome);
    for (int k = i - 1; k >= 0 && i >= 0; --k) {
        const int m = g.Riga(k).Mostra;
        if (m == Mostra::TabellaLeft || (conRight && m == Mostra::TabellaRight))
            return &g.Riga(k);
    }
    return nullptr;
}

QString nomeTabellaDi(const RigaGriglia &r)
{
    const int uguale = r.Nome.indexOf(QLatin1String(" ="));
    return uguale < 0 ? r.Nome : r.Nome.left(uguale);
}

} // namespace

int TipoCampoFirebird(int tipo, int sottotipo, int scala)
{
    switch (tipo) {
    case 7:
        return scala < 0 ? TipoCampo::Decimale : TipoCampo::Breve;
    case 8:
        return scala < 0 ? TipoCampo::Decimale : TipoCampo::Intero;
    case 16:
        return scala < 0 ? TipoCampo::Decimale : TipoCampo::Lungo;
    case 10:
    case 27:
        return TipoCampo::Virgola;
    case 12:
        return TipoCampo::Data;
    case 13:
        return TipoCampo::Ora;
    case 35:
        return TipoCampo::DataOra;
    case 14:
    case 37:
        return TipoCampo::Testo;
    case 23:
        return TipoCampo::Logico;
    case 261:
        return sottotipo == 1 ? TipoCampo::Memo : TipoCampo::Blob;
    default:
        return 40 + tipo; // none of the codes above
    }
}

// ---- the engine -------------------------------------------------------------------

TMotoreQuery::TMotoreQuery(QWidget *owner, TGrigliaCampi *griglia, const QString &cartellaDati,
                           const QString &cartellaLavoro)
    : QDialog(owner), CartellaDati(cartellaDati), CartellaLavoro(cartellaLavoro), griglia_(griglia)
{
    setObjectName(QStringLiteral("FunzQuerForm"));
    setWindowTitle(QStringLiteral("Form di appoggio per funzioni query"));
    auto *l = new QVBoxLayout(this);
    MemoPerClipboard = new QPlainTextEdit(this);
    MemoPerClipboard->setObjectName(QStringLiteral("MemoPerClipboard"));
    MemoPerClipboard->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoPerClipboard->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoPerClipboard->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ButtonOk = new QPushButton(QStringLiteral("Ok"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    l->addWidget(MemoPerClipboard);
    l->addWidget(ButtonOk, 0, Qt::AlignHCenter);
    Collega(ButtonOk, &QPushButton::clicked, this, &TMotoreQuery::ButtonOkClick);
}

TMotoreQuery::~TMotoreQuery() = default;

void TMotoreQuery::ButtonOkClick()
{
    MemoPerClipboard->selectAll();
    QApplication::clipboard()->setText(MemoPerClipboard->toPlainText());
    done(mrOk);
}

bool TMotoreQuery::EseguiInterrogazione(bool piuParti)
{
    inizioEsecuzione();
    const QString tabella = verificaTabella();
    if (!tabella.isEmpty()) {
        avvisa(tabella, parentWidget());
        return false;
    }
    const auto &righe = griglia_->Righe();
    bool segnalato = false;
    bool ok = false;
    if (righe.empty()) {
        ok = false;
    } else if (!piuParti) {
        OrdinamentoApplicato = false;
        ok = interroga(righe.front().Numero, righe.back().Numero, segnalato);
    } else {
        std::vector<QStringList> parti;
        ok = true;
        for (const auto &[primo, ultimo] : PartiGriglia(righe)) {
            OrdinamentoApplicato = false;
            if (!interroga(primo, ultimo, segnalato)) {
                ok = false;
                break;
            }
            parti.push_back(sql_);
        }
        if (ok) {
            ChiudiRisposta();
            sql_ = UnisciParti(parti);
            if (ModoCopiaSql) {
                MemoPerClipboard->setPlainText(testoCopia(sql_).join('\n'));
            } else {
                QString errore;
                ok = apriRisposta(sql_, errore);
            }
        }
    }
    if (!ok && !segnalato)
        avvisa(MsgSintassiQuery, parentWidget());
    return ok;
}

bool TMotoreQuery::Interroga(int primo, int ultimo)
{
    bool segnalato = false;
    return interroga(primo, ultimo, segnalato);
}

bool TMotoreQuery::interroga(int primo, int ultimo, bool &segnalato)
{
    ChiudiRisposta();
    const SQLInterrogazione s = CostruisciSQL(dialetto(), griglia_->Righe(), primo, ultimo, NomeTabella(), CartellaDati,
                                              [this](const QString &n) { return DeterminaTipoCampo(n); });
    if (!s.Errore.isEmpty()) {
        sql_.clear();
        avvisa(s.Errore, parentWidget());
        segnalato = true;
        return false;
    }
    sql_ = s.Righe;
    if (ModoCopiaSql) {
        MemoPerClipboard->setPlainText(testoCopia(sql_).join('\n'));
        return true;
    }
    if (ChiedeGeneratore(sql_.join('\n'))) {
        scriviErrore(sql_);
        avvisa(MsgGeneratoreQuery, parentWidget());
        segnalato = true;
        return false;
    }
    QString errore;
    return apriRisposta(sql_, errore);
}

// ---- Firebird ---------------------------------------------------------------------

TIBFQuerForm::TIBFQuerForm(QWidget *owner, int utente, IBDatabase *db, TGrigliaCampi *griglia, const QString &tabella,
                           const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta,
                           const QString &cartellaBin)
    : TMotoreQuery(owner, griglia, cartellaDati, cartellaLavoro), utente_(utente), db_(db), tabella_(tabella),
      ditta_(ditta), bin_(cartellaBin)
{
    setObjectName(QStringLiteral("IBFQuerForm"));
    lettura_ = std::make_unique<IBTransaction>(nullptr, db_);
    lettura_->Params = {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    risposta_ = std::make_unique<IBQuery>(nullptr, db_, lettura_.get());
    risposta_->setObjectName(QStringLiteral("RISPTMP"));
    modello_ = std::make_unique<TModelloQuery>();
    modello_->SetQuery(risposta_.get());
}

TIBFQuerForm::~TIBFQuerForm()
{
    modello_->SetQuery(nullptr);
    risposta_.reset();
    if (lettura_->InTransaction())
        lettura_->Rollback();
}

QAbstractItemModel *TIBFQuerForm::ModelloRisposta() const { return modello_.get(); }
bool TIBFQuerForm::RispostaAperta() const { return risposta_->Active(); }

void TIBFQuerForm::ChiudiRisposta()
{
    if (risposta_->Active()) {
        risposta_->Close();
        modello_->Ricarica();
    }
}

std::vector<std::pair<QString, int>> TIBFQuerForm::CampiTabella(const QString &tabella)
{
    auto it = tipi_.find(tabella);
    if (it != tipi_.end())
        return it->second;
    std::vector<std::pair<QString, int>> campi;
    LetturaIsolata l(db_, {OpzioneTransazione::Read, OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait});
    IBQuery &q = l.Apri({QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, "
                                        "F.RDB$FIELD_SCALE"),
                         QStringLiteral("FROM RDB$RELATION_FIELDS RF"),
                         QStringLiteral("JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE"),
                         QStringLiteral("WHERE RF.RDB$RELATION_NAME = :TABELLA"),
                         QStringLiteral("ORDER BY RF.RDB$FIELD_POSITION")},
                        {{QStringLiteral("TABELLA"), tabella}});
    for (; !q.Eof(); q.Next())
        campi.emplace_back(q.Fields(0).AsString(),
                           TipoCampoFirebird(q.Fields(1).AsInteger(), q.Fields(2).AsInteger(), q.Fields(3).AsInteger()));
    tipi_.emplace(tabella, campi);
    return campi;
}

QString TIBFQuerForm::verificaTabella()
{
    if (!db_ || !db_->Connected())
        return QStringLiteral("L'archivio non è collegato: impossibile eseguire la query.");
    if (CampiTabella(tabella_).empty())
        return QStringLiteral("La tabella %1 non esiste nell'archivio.").arg(tabella_);
    return {};
}

int TIBFQuerForm::DeterminaTipoCampo(const QString &nome)
{
    QString tabella = tabella_, campo = nome;
    if (nome.contains('.')) {
        const RigaGriglia *t = tabellaDelCampo(*Griglia(), nome, true);
        if (!t)
            return TipoCampo::NonTrovato;
        tabella = nomeTabellaDi(*t);
        campo = nome.mid(2);
    }
    for (const auto &[n, tipo] : CampiTabella(tabella))
        if (n == campo)
            return tipo;
    return TipoCampo::NonTrovato;
}

bool TIBFQuerForm::RiempiTabIntTmp(TGrigliaCampi &griglia)
{
    const auto campi = CampiTabella(tabella_);
    if (campi.empty())
        return false;
    std::vector<RigaGriglia> righe;
    int n = 0;
    for (const auto &c : campi)
        righe.push_back({++n, c.first, Mostra::Mostrato, {}});
    griglia.Imposta(std::move(righe));
    return true;
}

bool TIBFQuerForm::apriRisposta(const QStringList &sql, QString &errore)
{
    risposta_->Close();
    // every run reads a fresh snapshot
    if (lettura_->InTransaction())
        lettura_->Commit();
    risposta_->SQL = sql;
    try {
        lettura_->StartTransaction();
        risposta_->Open();
    } catch (const IBError &e) {
        // a failure on the first row comes after the statement was opened
        risposta_->ScriviErrore();
        risposta_->Close();
        errore = e.Messaggio();
        modello_->Ricarica();
        return false;
    }
    modello_->Ricarica();
    return true;
}

// ---- Paradox ----------------------------------------------------------------------

TFunzQuerForm::TFunzQuerForm(QWidget *owner, TGrigliaCampi *griglia, TabellaParadox *tabella,
                             const QString &cartellaDati, const QString &cartellaLavoro, const QString &ditta,
                             const QString &cartellaBin)
    : TMotoreQuery(owner, griglia, cartellaDati, cartellaLavoro), tabella_(tabella), ditta_(ditta), bin_(cartellaBin)
{
    setObjectName(QStringLiteral("FunzQuerForm"));
    ButtonOk->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOk->setText(QStringLiteral("OK"));
    risposta_ = std::make_unique<TRispostaParadox>();
}

TFunzQuerForm::~TFunzQuerForm() = default;

void TFunzQuerForm::CreaTabIntTmp(TabellaParadox &t, const QString &cartella, const QString &nome)
{
    CreaTabIntTmp2(cartella, nome);
    t.Apri(QDir(cartella).filePath(nome));
}

void TFunzQuerForm::CreaTabIntTmp2(const QString &cartella, const QString &nome)
{
    QDir().mkpath(cartella);
    TGrigliaCampi::CreaTabellaParadox(QDir(cartella).filePath(nome));
}

QAbstractItemModel *TFunzQuerForm::ModelloRisposta() const { return risposta_.get(); }
bool TFunzQuerForm::RispostaAperta() const { return risposta_->Attiva(); }
void TFunzQuerForm::ChiudiRisposta() { risposta_->Chiudi(); }

QString TFunzQuerForm::NomeTabella() const { return tabella_ ? QFileInfo(tabella_->Percorso()).fileName() : QString(); }
QString TFunzQuerForm::cartellaTabella() const { return tabella_ ? QFileInfo(tabella_->Percorso()).path() + '/' : QString(); }

QString TFunzQuerForm::verificaTabella()
{
    if (!tabella_ || !tabella_->Aperta() || !QFileInfo::exists(tabella_->Percorso()))
        return QStringLiteral("La tabella %1 non è disponibile: impossibile eseguire la query.").arg(NomeTabella());
    return {};
}

int TFunzQuerForm::DeterminaTipoCampo(const QString &nome)
{
    if (!nome.contains('.')) {
        const int i = tabella_->IndiceCampo(nome);
        return i < 0 ? TipoCampo::NonTrovato : tipoParadox(tabella_->Campi()[size_t(i)].tipo);
    }
    const RigaGriglia *t = tabellaDelCampo(*Griglia(), nome, false);
    if (!t)
        return TipoCampo::NonTrovato;
    const bool intera = t->Condizione.contains(':') || t->Condizione.startsWith('/');
    const QString cartella = intera ? t->Condizione : CartellaDati + t->Condizione;
    // the linked-table row names the file with its extension
    QString file = nomeTabellaDi(*t);
    if (!file.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        file += QStringLiteral(".DB");
    try {
        TabellaParadox collegata;
        collegata.Apri(PercorsoParadox(cartella, QString(), file));
        const int i = collegata.IndiceCampo(nome.mid(2));
        return i < 0 ? TipoCampo::NonTrovato : tipoParadox(collegata.Campi()[size_t(i)].tipo);
    } catch (const ParadoxError &) {
        return TipoCampo::NonTrovato;
    }
}

bool TFunzQuerForm::RiempiTabIntTmp(TGrigliaCampi &griglia)
{
    if (!tabella_ || !tabella_->Aperta())
        return false;
    std::vector<RigaGriglia> righe;
    int n = 0;
    for (const CampoParadox &c : tabella_->Campi())
        righe.push_back({++n, c.nome, Mostra::Mostrato, {}});
    griglia.Imposta(std::move(righe));
    return true;
}

bool TFunzQuerForm::apriRisposta(const QStringList &sql, QString &errore)
{
    risposta_->SQL = sql;
    risposta_->Cartella = cartellaTabella();
    if (risposta_->Apri(errore))
        return true;
    scriviErrore(sql);
    return false;
}

QStringList TFunzQuerForm::testoCopia(const QStringList &sql) const
{
    // table names written relative to the data folder
    QStringList m = sql;
    const int k = int(CartellaDati.size());
    const QString rel = cartellaTabella().mid(k);
    int from = -1;
    for (int i = 0; i < m.size(); ++i)
        if (m[i].contains(QLatin1String("FROM"), Qt::CaseInsensitive)) {
            from = i;
            break;
        }
    auto relativa = [&](QString &riga) {
        if (riga.contains('"'))
            riga = riga.left(1) + rel + riga.mid(1);
    };
    for (int i = 1; i < (from < 0 ? int(m.size()) : from); ++i)
        relativa(m[i]);
    if (from >= 0 && from + 1 < m.size())
        relativa(m[from + 1]);
    if (from >= 0 && from + 2 < m.size() && m[from + 2].contains(QLatin1String("LEFT JOIN")))
        m[from + 2] = QStringLiteral("LEFT JOIN \"") + m[from + 2].mid(k + 11);
    return m;
}

} // namespace curavel
