// The special communication: a fixed notice that the practice attaches, once,
// to the documents of the professionals its settings name.
#include <optional>

#include "document_output/DataModuleTesti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// Warning text for both ways GeneraTestoComSpe can fail: an unusable kind or id, and rows that
// could not be written.
const QString ErroreComSpe = QStringLiteral("Errore interno durante l'aggiunta della comunicazione speciale");

} // namespace

// Settles the question in steps, settings first and then the database, and answers false at the
// first condition not met. It writes nothing. GeneraTestoComSpe repeats none of these checks, so a
// caller that skips this one can add the notice a second time.
bool TDataModuleTesti::ValutaGenTestoComSpe(int tipo, const QString &id, IBTransaction *salvataggio, bool righeInArrivo)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    TTabXForm *tx = TabX();
    if (!Impostazione::Attiva(tx, Chiave::AbilitaComSpe))
        return false;
    const QString elenco = Impostazione::Testo(tx, Chiave::ProfessionistiComSpe);
    const QString avviso = Impostazione::Testo(tx, Chiave::TestoComSpe);
    if (elenco.isEmpty() || avviso.isEmpty())
        return false;

    // what others committed, no waiting on their locks; in a save, what it wrote
    ChiudiLettura();
    if (!salvataggio)
        lettura_->StartTransaction();
    // Ends the private snapshot on each way out, exceptions included. Declared before q, so that q
    // is destroyed while its transaction still exists. In a save the snapshot was not started and
    // closing it does nothing.
    struct Fine {
        TDataModuleTesti *t;
        ~Fine() { t->ChiudiLettura(); }
    } fine{this};

    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : Lettura());
    q.SQL = {QStringLiteral("SELECT DATAFATTURA,NFATTURA,CODICEPROFESSIONISTA,TIPOFATT"),
             QStringLiteral("FROM %1").arg(d->Testata()), QStringLiteral("WHERE ID=:ID")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.Open();
    if (q.Eof())
        return false;
    const QString tipoFatt = q.FieldByName(QStringLiteral("TIPOFATT")).AsString().trimmed();
    const QDate data = q.FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
    const QString numero = q.FieldByName(QStringLiteral("NFATTURA")).AsString();
    const QString proprio = q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
    q.Close();
    // An internal document gets no notice itself; its professional counts through the "STD MOLTI"
    // document below. Any other unlisted type leaves the list empty and ends in false too.
    if (tipoFatt == QLatin1String("INT UNO"))
        return false;

    QStringList professionisti;
    if (tipoFatt == QLatin1String("STD UNO")) {
        professionisti << proprio;
    } else if (tipoFatt == QLatin1String("STD MOLTI")) {
        // the professionals of its internal documents
        q.SQL = {QStringLiteral("SELECT CODICEPROFESSIONISTA"), QStringLiteral("FROM %1").arg(d->Testata()),
                 QStringLiteral("WHERE (DATAFATTURA=:DATA) AND (NFATTURA STARTING WITH :NUMERO)")};
        q.SetParam(QStringLiteral("DATA"), data);
        // Internal documents carry the parent's number followed by INT: for number 12 the prefix
        // is 12INT, which finds 12INT1 but not 123INT1. The date must match as well.
        q.SetParam(QStringLiteral("NUMERO"), numero + QStringLiteral("INT"));
        q.Open();
        for (; !q.Eof(); q.Next()) {
            const QString c = q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString();
            if (!professionisti.contains(c))
                professionisti << c;
        }
        q.Close();
    }
    // a code matches anywhere inside the list, also within a longer code
    bool interessato = false;
    // An empty code has to be skipped: contains() is true for an empty string, so a document
    // without a professional would match whatever the list holds.
    for (const QString &c : professionisti)
        if (!c.isEmpty() && elenco.contains(c)) {
            interessato = true;
            break;
        }
    if (!interessato)
        return false;

    // the rows counted in the same snapshot as the header
    if (d->testi.comSpeSoloConRighe && !righeInArrivo &&
        NumeroRighe(*d, *chiave, salvataggio ? salvataggio : Lettura()) == 0)
        return false;

    QStringList righe;
    SuddividiInRigheTesto(avviso, righe);
    if (righe.isEmpty())
        return false;

    // the notice once: its first row not among the document's rows yet (a
    // row longer than the description column cannot be)
    if (righe.first().size() > LarghezzaDescrizione)
        return true;
    // A second, newer snapshot: the search below also sees a notice that another workstation
    // committed after the header was read.
    ChiudiLettura();
    if (!salvataggio)
        lettura_->StartTransaction();
    q.SQL = {QStringLiteral("SELECT FIRST 1 NRIGA"), QStringLiteral("FROM %1").arg(d->Righe()),
             QStringLiteral("WHERE (IDFATTURA=:ID) AND (DESCRIZIONE=:DESCRIZIONE)")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.SetParam(QStringLiteral("DESCRIZIONE"), righe.first());
    q.Open();
    return q.Eof();
}

Esito TDataModuleTesti::GeneraTestoComSpe(int tipo, const QString &id, bool commit, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return Esito::Avviso(ErroreComSpe);
    // With 7 as the highest row the notice starts at 8, in an empty document at 1. PrimaRigaLibera
    // leaves its snapshot running, hence the close that follows.
    const int prima = PrimaRigaLibera(*d, *chiave, salvataggio);
    ChiudiLettura();
    QStringList testi;
    SuddividiInRigheTesto(Impostazione::Testo(TabX(), Chiave::TestoComSpe), testi);
    std::vector<RigaTesto> righe;
    // A blank line within the notice stays a row of its own, with a NULL description, so the
    // spacing is kept.
    for (const QString &t : testi)
        righe.push_back(RigaTesto::Descrittiva(t));
    // ScriviRighe ignores commit when salvataggio is given and goes back to its savepoint on
    // failure, so the save never keeps half a notice.
    return ScriviRighe(*d, *chiave, prima, righe, commit, ErroreComSpe, salvataggio);
}

} // namespace curavel
