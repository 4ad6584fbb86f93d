// The document's service row, priced from the professional's own price list,
// its second description, and the row of the service that a linked-service
// rule attaches to that main service.
#include <optional>

#include "document_output/DataModuleTesti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/Utilita.h"
#include "platform/CalcoliImporto.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

// Serves both as the warning for an unusable kind, id or header and as the message handed to
// ScriviRighe, so that every failure of this step reads the same to the user.
const QString ErrorePrestazione =
    QStringLiteral("Errore interno durante l'aggiunta della prestazione nel testo della fattura");
const QString ErroreCollegata =
    QStringLiteral("Errore interno durante l'aggiunta della prestazione collegata nel testo della fattura");

// The rate of a row: above 0.009, else none.
const Importo AliquotaMinima = Importo::DaDecimillesimi(90);
// A rule's percentage up to 0.01 leaves the linked service its base price.
const Importo PercentualeMinima = Importo::DaDecimillesimi(100);

// Wraps an amount for the fields of RigaTesto that take a QVariant, keeping it an Importo instead
// of turning it into a floating-point number or text.
QVariant importo(const Importo &v) { return QVariant::fromValue(v); }

} // namespace

// The question to put before GeneraTestoPrestaz. The answer is yes when the document has no rows
// yet, its header names a service and GENERATAPRESTAZIONE is 0. An unknown kind, an unreadable id
// or a missing header answers no, without a message.
bool TDataModuleTesti::ValutaGenTestoPrestaz(int tipo, const QString &id, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    // GeneraTestoPrestaz writes from row 1 without looking, so a document that already has rows
    // must be turned away here.
    if (NumeroRighe(*d, *chiave, salvataggio) > 0)
        return false;
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : TabX()->IBTransaction1());
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,GENERATAPRESTAZIONE"),
             QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.Open();
    if (q.Eof())
        return false;
    return !q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString().trimmed().isEmpty() &&
           q.FieldByName(QStringLiteral("GENERATAPRESTAZIONE")).AsInteger() == 0;
}

// Copies the service named in the header into the document's rows: the header gives service,
// professional and VAT rate, PRESTAZ gives texts and price, ScriviRighe stores them, and a linked
// service may follow. It doesn't check for existing rows itself; ValutaGenTestoPrestaz has to be
// asked first.
Esito TDataModuleTesti::GeneraTestoPrestaz(int tipo, const QString &id, bool commit, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return Esito::Avviso(ErrorePrestazione);
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : TabX()->IBTransaction1());
    // A header without PERCIVA reads as 0, which is below AliquotaMinima and so leaves the row
    // without a rate.
    q.SQL = {QStringLiteral("SELECT CODICEPRESTAZIONE,CODICEPROFESSIONISTA,COALESCE(PERCIVA,0) AS ALIQUOTA"),
             QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.Open();
    if (q.Eof())
        return Esito::Avviso(ErrorePrestazione);
    const QString prestazione = q.FieldByName(QStringLiteral("CODICEPRESTAZIONE")).AsString();
    const QString professionista = q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    const Importo aliquota = q.FieldByName(QStringLiteral("ALIQUOTA")).AsImporto();
    q.Close();

    // The key is the pair of professional and service: the same service code may carry another
    // price and text for another professional.
    q.SQL = {QStringLiteral("SELECT DESCRIZIONE1,DESCRIZIONE2,PREZZOUNITARIO,PERCENTUALE"),
             QStringLiteral("FROM PRESTAZ"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA) AND (CODICEPRESTAZIONE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), professionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), prestazione);
    q.Open();
    // a service missing from the price list still gets its row, unpriced
    QString descrizione1, descrizione2, testoPrezzo;
    Importo prezzo, percentuale;
    if (!q.Eof()) {
        descrizione1 = q.FieldByName(QStringLiteral("DESCRIZIONE1")).AsString();
        descrizione2 = q.FieldByName(QStringLiteral("DESCRIZIONE2")).AsString();
        // A null price leaves the amount at its initial value and testoPrezzo empty. The text is
        // what travels to the linked service, which works out its percentage from it.
        const IBField p = q.FieldByName(QStringLiteral("PREZZOUNITARIO"));
        if (!p.IsNull()) {
            prezzo = p.AsImporto();
            testoPrezzo = prezzo.Testo();
        }
        percentuale = q.FieldByName(QStringLiteral("PERCENTUALE")).AsImporto();
    }
    q.Close();

    // With a quantity of 1 the row's amount is the unit price itself, so nothing is multiplied or
    // rounded here.
    RigaTesto riga = RigaTesto::Descrittiva(descrizione1);
    riga.quantita = 1;
    riga.prezzoUnitario = importo(prezzo);
    riga.importo = importo(prezzo);
    riga.codicePrestazione = prestazione;
    riga.percentuale = importo(percentuale);
    // The comparison is strict: 0.0090 sets no rate on the row, while 0.0091 or 22 does.
    if (aliquota > AliquotaMinima)
        riga.aliquotaIva = importo(aliquota);
    // The priced row comes first; the second description, when there is one, takes a row of its
    // own without price or quantity.
    std::vector<RigaTesto> righe{riga};
    if (!descrizione2.isEmpty())
        righe.push_back(RigaTesto::Descrittiva(descrizione2));
    // called on a document without rows: its rows are 1 and 2
    if (Esito scritte = ScriviRighe(*d, *chiave, 1, righe, commit, ErrorePrestazione, salvataggio); !scritte)
        return scritte;

    // Has to follow the writing above: the linked service is placed at the first free row, which
    // must come after the rows just stored. The quantity "1" repeats that of the main row.
    if (ValutaGenTestoPrestazColl(professionista, prestazione))
        return GeneraTestoPrestazColl(tipo, id, professionista, prestazione, QStringLiteral("1"), testoPrezzo, commit,
                                      salvataggio);
    return true;
}

// Tells whether the linked-service setting is on and PRCOLL holds at least one rule for this
// professional and main service. With the setting off the database isn't queried.
bool TDataModuleTesti::ValutaGenTestoPrestazColl(const QString &codiceProfessionista, const QString &codicePrestazione)
{
    if (!Impostazione::Attiva(TabX(), Chiave::AbGestPrestColl))
        return false;
    // the registry as committed now: a rule saved a moment ago counts
    LetturaIsolata lettura(TabX()->IBDatabase1());
    IBQuery &q = lettura.Query();
    // One row is enough to prove that a rule exists, so the engine can stop at the first.
    q.SQL = {QStringLiteral("SELECT FIRST 1 CODICEPRESTCOLLEGATA"), QStringLiteral("FROM PRCOLL"),
             QStringLiteral("WHERE (CODICEPROFESSIONISTA=:PROFESSIONISTA) AND (CODICEPRESTPRINCIPALE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), codiceProfessionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), codicePrestazione);
    q.Open();
    return !q.Eof();
}

// Appends the service that a rule links to the main one: a blank row, a row with code, quantity
// and price, then the rest of its text. No rule counts as success with nothing written.
// prezzoUnitario is the main service's price as text, and matters when the rule has a percentage.
Esito TDataModuleTesti::GeneraTestoPrestazColl(int tipo, const QString &id, const QString &codiceProfessionista,
                                               const QString &codicePrestazione, const QString &quantita,
                                               const QString &prezzoUnitario, bool commit, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return Esito::Avviso(ErroreCollegata);
    // the registries as committed now: a rule or a service saved a moment ago counts
    LetturaIsolata lettura(TabX()->IBDatabase1());
    IBQuery &q = lettura.Query();
    // The outer join keeps a rule whose service is missing from PRESTSTD; an inner join would drop
    // it, and the linked row with it, even when the rule has its own alternative text.
    q.SQL = {QStringLiteral("SELECT A.CODICEPRESTCOLLEGATA,A.PERCENTUALE,A.TESTOALTERNATIVO,"),
             QStringLiteral("B.PREZZOBASE,B.DESCRIZIONEPRESTAZIONE"),
             QStringLiteral("FROM PRCOLL A LEFT JOIN PRESTSTD B ON (A.CODICEPRESTCOLLEGATA=B.CODICEPRESTAZIONE)"),
             QStringLiteral("WHERE (A.CODICEPROFESSIONISTA=:PROFESSIONISTA) AND "
                            "(A.CODICEPRESTPRINCIPALE=:PRESTAZIONE)")};
    q.SetParam(QStringLiteral("PROFESSIONISTA"), codiceProfessionista);
    q.SetParam(QStringLiteral("PRESTAZIONE"), codicePrestazione);
    q.Open();
    // one linked service per main service: the first rule
    if (q.Eof())
        return true;
    const QString collegata = q.FieldByName(QStringLiteral("CODICEPRESTCOLLEGATA")).AsString();
    const Importo percentuale = q.FieldByName(QStringLiteral("PERCENTUALE")).AsImporto();
    QString testo = q.FieldByName(QStringLiteral("TESTOALTERNATIVO")).AsString();
    // The rule's own text wins; the catalogue's description stands in when that text is empty.
    if (testo.isEmpty())
        testo = q.FieldByName(QStringLiteral("DESCRIZIONEPRESTAZIONE")).AsString();
    // a service missing from the catalogue has no base price
    Importo prezzo = q.FieldByName(QStringLiteral("PREZZOBASE")).AsImporto();
    q.Close();

    // The pair has to go first: "a\r\nb" becomes "a b", whereas replacing the single characters
    // first would leave two spaces.
    testo.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    testo.replace(QLatin1Char('\r'), QLatin1Char(' '));
    testo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QStringList testi;
    SuddividiInRigheTesto(testo, testi);

    // A rule of 20 on a main price of 80.00 gives 16.00, whatever the base price. When the main
    // price can't be read as an amount, the base price stays.
    if (percentuale > PercentualeMinima) {
        if (const std::optional<Importo> principale = Importo::DaTesto(prezzoUnitario.trimmed()))
            prezzo = PercentualeArrotondata(*principale, percentuale, 2);
    }
    // Rounded before the multiplication, so that the amount agrees with the unit price shown:
    // 12.346 becomes 12.35, and three pieces make 37.05 rather than 37.04.
    prezzo = prezzo.Arrotondato(2);

    // An empty text still gives the priced row, with an empty description.
    RigaTesto riga = RigaTesto::Descrittiva(testi.isEmpty() ? QString() : testi.first());
    bool intera = false;
    // The quantity is tried as a whole number first, then as a decimal amount. For a whole number,
    // pezzi also multiplies the price into the row's amount.
    const qint64 pezzi = quantita.trimmed().toLongLong(&intera);
    if (intera)
        riga.quantita = pezzi;
    else if (const std::optional<Importo> q = Importo::DaTesto(quantita.trimmed()))
        riga.quantita = importo(*q);
    else
        // left to the engine, which refuses it as the writer's failure
        riga.quantita = quantita;
    riga.prezzoUnitario = importo(prezzo);
    riga.importo = importo(intera ? (prezzo * pezzi).Arrotondato(2) : Importo());
    riga.codicePrestazione = collegata;

    // The empty row sets the service apart from what precedes it. Lines of text after the first
    // follow as descriptive rows, so price and code appear once.
    std::vector<RigaTesto> righe{RigaTesto{}, riga};
    for (qsizetype i = 1; i < testi.size(); ++i)
        righe.push_back(RigaTesto::Descrittiva(testi[i]));

    // Looked up with the same salvataggio that the writing uses, so that rows stored earlier in
    // that save are counted. If row 3 is the first free one, the blank takes 3 and the service 4.
    const int prima = PrimaRigaLibera(*d, *chiave, salvataggio);
    ChiudiLettura();
    return ScriviRighe(*d, *chiave, prima, righe, commit, ErroreCollegata, salvataggio);
}

} // namespace curavel
