// The supplementary sentence that closes the invoices of appointment
// invoicing, and the 730 non-consent phrase of the prints.
#include <optional>

#include "document_output/DataModuleTesti.h"
#include "foundation/CatalogoImpostazioni.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString ErroreCiclo = QStringLiteral("Errore interno durante l'aggiunta della riga supplementare per il ciclo");
const QString ErroreAgenda = QStringLiteral("Errore interno durante l'aggiunta della riga supplementare per l'agenda");
const QString Errore730 = QStringLiteral("Errore interno durante l'aggiunta della frase consenso 730");

} // namespace

// Appends the configured closing sentence, after a blank row. The flag ciclo picks both the
// sentence and the error message, and the appointment variant can be limited to one professional.
// A true result also covers the cases where no row was due.
Esito TDataModuleTesti::ValutaAggiuntaRigaPers(int tipo, bool ciclo, const QString &id, bool commit,
                                               IBTransaction *salvataggio)
{
    const QString &messaggio = ciclo ? ErroreCiclo : ErroreAgenda;
    TTabXForm *tx = TabX();
    const QString frase = Impostazione::Testo(tx, ciclo ? Chiave::RigaPersCiclo : Chiave::RigaPersAge);
    // An empty sentence means the feature isn't in use, so this comes before the document is
    // checked: a bad id then raises no warning.
    if (frase.isEmpty())
        return true;
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    // A kind whose descriptor doesn't admit the supplementary row is reported as a failure, not
    // skipped quietly.
    if (!d || !d->testi.rigaSupplementare || !chiave)
        return Esito::Avviso(messaggio);
    // The limit to one professional concerns the appointment sentence alone; the cycle's goes on
    // every document that reaches this point. An empty setting means no limit.
    if (!ciclo) {
        const QString professionista = Impostazione::Testo(tx, Chiave::ProfessRigaPersAge);
        if (!professionista.isEmpty()) {
            // curavel-aree: contesto (outside a save, read and written where the document's rows are)
            IBQuery q(nullptr, tx->IBDatabase1(), salvataggio ? salvataggio : tx->IBTransaction1());
            q.SQL = {QStringLiteral("SELECT CODICEPROFESSIONISTA"), QStringLiteral("FROM %1").arg(d->Testata()),
                     QStringLiteral("WHERE ID=:ID")};
            q.SetParam(QStringLiteral("ID"), *chiave);
            q.Open();
            // The codes are compared exactly, without trimming. A document of another
            // professional, or one that is gone, ends as success with nothing added.
            if (q.Eof() || q.FieldByName(QStringLiteral("CODICEPROFESSIONISTA")).AsString() != professionista)
                return true;
        }
    }
    const int prima = PrimaRigaLibera(*d, *chiave, salvataggio);
    ChiudiLettura();
    // the sentence as stored: no wrapping, no change
    return ScriviRighe(*d, *chiave, prima, {RigaTesto{}, RigaTesto::Descrittiva(frase)}, commit, messaggio,
                       salvataggio);
}

// Recognises the phrase by its first line: a row of the document must equal it exactly. After a
// change to the configured phrase that alters this line, rows written with the old wording are no
// longer found.
bool TDataModuleTesti::VerificaPresenzaTestoFattureConsenso730(const QString &id, int tipo, IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return false;
    QStringList righe;
    // Split by the same function that GeneraTestoFattureConsenso730 uses, so that the line
    // searched for is the line it would have written.
    SuddividiInRigheTesto(Impostazione::Testo(TabX(), Chiave::FraseConsenso730_0), righe);
    // a row longer than the description column cannot be among the rows
    if (righe.isEmpty() || righe.first().size() > LarghezzaDescrizione)
        return false;
    // the default transaction: this workstation's rows not yet committed count
    // curavel-aree: contesto (outside a save, read and written where the document's rows are)
    IBQuery q(nullptr, TabX()->IBDatabase1(), salvataggio ? salvataggio : TabX()->IBTransaction1());
    q.SQL = {QStringLiteral("SELECT FIRST 1 NRIGA"), QStringLiteral("FROM %1").arg(d->Righe()),
             QStringLiteral("WHERE (IDFATTURA=:ID) AND (DESCRIZIONE=:DESCRIZIONE)")};
    q.SetParam(QStringLiteral("ID"), *chiave);
    q.SetParam(QStringLiteral("DESCRIZIONE"), righe.first());
    q.Open();
    return !q.Eof();
}

// Appends the phrase after a blank row without looking for an earlier copy;
// VerificaPresenzaTestoFattureConsenso730 has to be asked first, or a second call adds it again.
Esito TDataModuleTesti::GeneraTestoFattureConsenso730(const QString &id, int tipo, bool commit,
                                                      IBTransaction *salvataggio)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> chiave = IdDocumento(id);
    if (!d || !chiave)
        return Esito::Avviso(Errore730);
    const int prima = PrimaRigaLibera(*d, *chiave, salvataggio);
    ChiudiLettura();
    QStringList testi;
    SuddividiInRigheTesto(Impostazione::Testo(TabX(), Chiave::FraseConsenso730_0), testi);
    // With no phrase configured there is nothing to add, and not even the blank row is written.
    if (testi.isEmpty())
        return true;
    // A phrase that splits into two lines therefore takes three rows.
    std::vector<RigaTesto> righe{RigaTesto{}};
    for (const QString &t : testi)
        righe.push_back(RigaTesto::Descrittiva(t));
    return ScriviRighe(*d, *chiave, prima, righe, commit, Errore730, salvataggio);
}

} // namespace curavel
