// The transfer of an invoice (kind 0) or an invoice of line 2 (kind 2), with
// its client and rows, into the accounting program's Firebird archive, where
// the accounting program makes the electronic invoice. Every value is bound;
// rates are compared as exact amounts; the client, the header and the rows
// are written in one transaction, so a failure leaves the accounting archive
// as it was.
#include <QRegularExpression>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

constexpr Importo Soglia = Importo::DaDecimillesimi(90);     // 0.009
constexpr Importo Centesimo = Importo::DaDecimillesimi(100); // 0.01

// A refusal of the transfer, shown by the caller.
[[noreturn]] void rifiuta(const QString &messaggio) { throw std::runtime_error(messaggio.toStdString()); }

// A rate typed with the decimal comma; anything else (a point included) is no rate.
Importo aliquotaImpostazione(const QString &testo)
{
    static const QRegularExpression numero(QStringLiteral("^\\s*(\\d+)(,(\\d{1,4}))?\\s*$"));
    const QRegularExpressionMatch m = numero.match(testo);
    if (!m.hasMatch())
        return {};
    const qint64 interi = m.captured(1).toLongLong();
    const QString decimali = m.captured(3).leftJustified(4, QLatin1Char('0'));
    return Importo::DaDecimillesimi(interi * Importo::Unita + decimali.toLongLong());
}

std::optional<Importo> numero(const IBQuery &q, const char *colonna)
{
    const IBField &f = const_cast<IBQuery &>(q).FieldByName(QString::fromLatin1(colonna));
    if (f.IsNull())
        return std::nullopt;
    return f.AsImporto();
}

QVariant valore(const std::optional<Importo> &v) { return v ? QVariant::fromValue(*v) : QVariant(); }

QString testoAliquota(const Importo &a) { return a.Formatta(2); }

// The transcoding pairs of the settings: rate and accounting VAT code, each complete.
std::vector<std::pair<Importo, QString>> transcodificheIVA(TTabXForm *t)
{
    std::vector<std::pair<Importo, QString>> codici;
    for (int n = 1; n <= 3; ++n) {
        const Importo a = aliquotaImpostazione(Impostazione::Testo(t, Chiave::FTE_AliquotaIVA, {QString::number(n)}));
        const QString c = Impostazione::Testo(t, Chiave::FTE_CodIVAQuarlo, {QString::number(n)}).trimmed();
        if (a > Soglia && !c.isEmpty())
            codici.emplace_back(a, c);
    }
    return codici;
}

// The header's columns that the transfer reads.
struct TestataTrasferita {
    QDate data;
    QString numeroDoc, cliente;
    int tipoIva = 0;
    bool medicinaLavoro = false;
    std::optional<Importo> percIva, importoIva, totaleImporti, bollo, totaleFattura;
    std::optional<Importo> imponibile[3], aliquota[3], imposta[3];
};

TestataTrasferita leggiTestata(IBQuery &h)
{
    TestataTrasferita x;
    x.data = h.FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
    x.numeroDoc = h.FieldByName(QStringLiteral("NFATTURA")).AsString();
    x.cliente = h.FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
    x.tipoIva = h.FieldByName(QStringLiteral("TIPOIVA")).AsInteger();
    x.medicinaLavoro = h.FieldByName(QStringLiteral("FLAG2")).AsInteger() == 1;
    x.percIva = numero(h, "PERCIVA");
    x.importoIva = numero(h, "IMPORTOIVA");
    x.totaleImporti = numero(h, "TOTALEIMPORTI");
    x.bollo = numero(h, "FLAG1");
    x.totaleFattura = numero(h, "TOTALEFATTURA");
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        x.imponibile[i] = numero(h, ("IMPONIBILE" + n).constData());
        x.aliquota[i] = numero(h, ("ALIQUOTA" + n).constData());
        x.imposta[i] = numero(h, ("IMPOSTA" + n).constData());
    }
    return x;
}

// Every rate of the header transcoded; one rate needs it on every row with an amount.
void controllaAliquote(const TDataModuleFatturaElettronica &fe, TTabXForm *t, IBTransaction &lettura,
                       const QString &tabellaRighe, qint64 id, const TestataTrasferita &h)
{
    for (const std::optional<Importo> &a : {h.percIva, h.aliquota[0], h.aliquota[1], h.aliquota[2]})
        if (a && fe.CodiceIVADaAliquota(*a).isEmpty())
            rifiuta("Aliquota \"" + testoAliquota(*a) + "\" non " + "transcodificata");
    if (h.percIva && *h.percIva > Soglia) {
        IBQuery c(nullptr, t->IBDatabase1(), &lettura);
        c.SQL = {"SELECT COUNT(*) AS N FROM " + tabellaRighe +
                 " WHERE IDFATTURA=:ID AND ABS(COALESCE(IMPORTO,0))>0 AND COALESCE(ALIQUOTAIVA,0)=0"};
        c.SetParam(QStringLiteral("ID"), id);
        c.Open();
        const int senza = c.FieldByName(QStringLiteral("N")).AsInteger();
        c.Close();
        if (senza > 0)
            rifiuta(QStringLiteral("Trovate righe senza aliquota IVA"));
    }
}

// The client's columns of the accounting archive, in the order of its UPDATE OR INSERT.
QVariantList valoriCliente(TTabXForm *t, IBTransaction &lettura, const QString &cliente)
{
    IBQuery cl(nullptr, t->IBDatabase1(), &lettura);
    cl.SQL = {QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE=:CODICE")};
    cl.SetParam(QStringLiteral("CODICE"), cliente);
    cl.Open();
    if (cl.Eof())
        rifiuta("Cliente \"" + cliente + "\" non " + "trovato in anagrafica");
    auto campo = [&cl](const char *c) { return cl.FieldByName(QString::fromLatin1(c)).AsString(); };
    const QString ragSoc = campo("RAGSOC");
    QVariantList valori{cliente,
                        TestoONull(ragSoc),
                        TestoONull(ragSoc.left(20)),
                        TestoONull(campo("INDIRIZZO")),
                        TestoONull(campo("CAP")),
                        TestoONull(campo("CITTA")),
                        TestoONull(campo("PROVINCIA")),
                        TestoONull(campo("PI")),
                        TestoONull(campo("CF")),
                        TestoONull(campo("COGNOME")),
                        TestoONull(campo("NOME")),
                        TestoONull(campo("SIGLANAZIONE")),
                        TestoONull(campo("PEC")),
                        TestoONull(campo("CODICEDESTINATARIO"))};
    cl.Close();
    return valori;
}

// The header's columns that follow the VAT mode.
struct ColonneIva {
    QVariant imp[3], cod[3], perc[3], tassa[3], esenzione[3], totaleIva = QVariant::fromValue(Importo());
};

ColonneIva colonneIva(const TDataModuleFatturaElettronica &fe, const TestataTrasferita &h, const QString &esente,
                      const QString &descrizioneEsente)
{
    ColonneIva c;
    const QVariant zero = QVariant::fromValue(Importo());
    const QVariant descrizione = QVariant(descrizioneEsente); // an empty description stays an empty text
    if (h.tipoIva == 1) {
        const Importo totale = h.totaleImporti.value_or(Importo());
        c.imp[0] = valore(h.totaleImporti);
        if (h.percIva && *h.percIva > Soglia) {
            c.cod[0] = fe.CodiceIVADaAliquota(*h.percIva);
            c.perc[0] = QVariant::fromValue(*h.percIva);
        } else {
            c.cod[0] = totale >= Importo() ? QVariant(esente) : QVariant();
            c.perc[0] = totale >= Centesimo ? zero : QVariant();
            c.esenzione[0] = totale >= Centesimo ? descrizione : QVariant();
        }
        if (h.importoIva && *h.importoIva > Soglia)
            c.tassa[0] = QVariant::fromValue(*h.importoIva);
        else
            c.tassa[0] = totale > Soglia ? zero : QVariant();
        c.totaleIva = h.importoIva && *h.importoIva >= Centesimo ? QVariant::fromValue(*h.importoIva) : zero;
    } else if (h.tipoIva == 2) {
        Importo somma;
        for (int i = 0; i < 3; ++i) {
            const Importo base = h.imponibile[i].value_or(Importo());
            c.imp[i] = valore(h.imponibile[i]);
            if (h.aliquota[i] && *h.aliquota[i] > Soglia) {
                c.cod[i] = fe.CodiceIVADaAliquota(*h.aliquota[i]);
                c.perc[i] = QVariant::fromValue(*h.aliquota[i]);
            } else if (base >= Centesimo) {
                c.cod[i] = esente;
                c.perc[i] = zero;
                c.esenzione[i] = descrizione;
            }
            if (h.imposta[i] && *h.imposta[i] > Soglia)
                c.tassa[i] = QVariant::fromValue(*h.imposta[i]);
            else
                c.tassa[i] = base > Soglia ? zero : QVariant();
            somma += h.imposta[i].value_or(Importo());
        }
        c.totaleIva = somma >= Centesimo ? QVariant::fromValue(somma) : zero;
    } else {
        c.imp[0] = valore(h.totaleImporti);
        c.cod[0] = esente;
        c.perc[0] = zero;
        c.tassa[0] = zero;
        c.esenzione[0] = TestoONull(descrizioneEsente);
    }
    return c;
}

QVariant almenoUnCentesimo(const std::optional<Importo> &v)
{
    return v && *v >= Centesimo ? QVariant::fromValue(*v) : QVariant::fromValue(Importo());
}

// A write that another transfer's overlapped: the client or the document
// written meanwhile.
bool sovrapposto(const std::exception &e)
{
    const IBError *ib = dynamic_cast<const IBError *>(&e);
    constexpr long chiaveDoppia = 335544665, valoreDoppio = 335544349;
    return ib && (ib->ConflittoLock() || ib->HaCodice(chiaveDoppia) || ib->HaCodice(valoreDoppio));
}

// The accounting document of the same line, date and number, as the transfer finds it.
struct DocumentoContabile {
    QVariant id;              // invalid: none yet
    qint64 livello = 1;       // LIVELLOINVIOESTERNO to write
    bool intoccabile = false; // its electronic invoice exists and may not be overwritten
};

DocumentoContabile cercaDocumento(TTabXForm *t, IBTransaction &scrittura, const QString &linea,
                                  const TestataTrasferita &h)
{
    DocumentoContabile doc;
    IBQuery q(nullptr, t->IBDatabase5(), &scrittura);
    q.SQL = {QStringLiteral("SELECT ID, STATUSGENINVFTELETTRONICA, LIVELLOINVIOESTERNO FROM FATTURE"),
             QStringLiteral("WHERE LINEA=:LINEA AND DATADOCUMENTO=:DATA AND NDOCUMENTO=:NUMERO")};
    q.SetParam(QStringLiteral("LINEA"), linea);
    q.SetParam(QStringLiteral("DATA"), h.data);
    q.SetParam(QStringLiteral("NUMERO"), h.numeroDoc);
    q.Open();
    if (!q.Eof()) {
        const QString stato = q.FieldByName(QStringLiteral("STATUSGENINVFTELETTRONICA")).AsString();
        const qint64 prima = q.FieldByName(QStringLiteral("LIVELLOINVIOESTERNO")).AsInt64();
        doc.id = q.FieldByName(QStringLiteral("ID")).AsInt64();
        if (stato.isEmpty() || stato == QLatin1String("XML_ERRORE_GEN"))
            doc.livello = prima + 1;
        else if (Impostazione::Intero(t, Chiave::FTE_GenFTElettronica) == 3)
            doc.livello = prima + 1000;
        else
            doc.intoccabile = true;
    }
    q.Close();
    return doc;
}

void scriviCliente(TTabXForm *t, IBTransaction &scrittura, const QVariantList &valori)
{
    IBQuery w(nullptr, t->IBDatabase5(), &scrittura);
    w.SQL = {QStringLiteral("UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, "
                            "CAP, CITTA, PROVINCIA, PI, CF, PFCOGNOME, PFNOME, CODICEPAESE, "
                            "PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA)"),
             QStringLiteral("VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, "
                            ":P13)")};
    for (int i = 0; i < valori.size(); ++i)
        w.SetParam("P" + QString::number(i), valori[i]);
    w.ExecSQL();
}

// An identifier drawn here is not given back.
QVariant nuovoIdContabile(TTabXForm *t, IBTransaction &scrittura)
{
    IBQuery g(nullptr, t->IBDatabase5(), &scrittura);
    g.SQL = {QStringLiteral("SELECT GEN_ID(IDFATTURECOUNTER,1) AS IDFATTURA FROM RDB$DATABASE")};
    g.Open();
    const QVariant id = g.FieldByName(QStringLiteral("IDFATTURA")).AsInt64();
    g.Close();
    return id;
}

// A column of the accounting header and its value, side by side so that
// neither can be bound to another's place.
using ColonnaContabile = std::pair<const char *, QVariant>;

// The accounting header, written over a document of the same identifier, and its old rows deleted.
void scriviTestataContabile(TTabXForm *t, IBTransaction &scrittura, const QVariant &idQuarlo,
                            const std::vector<ColonnaContabile> &valori)
{
    IBQuery w(nullptr, t->IBDatabase5(), &scrittura);
    QStringList colonne, segnaposti;
    for (const auto &[colonna, valore] : valori) {
        colonne << QLatin1String(colonna);
        segnaposti << QLatin1Char(':') + QLatin1String(colonna);
    }
    w.SQL = {"UPDATE OR INSERT INTO FATTURE (" + colonne.join(QStringLiteral(", ")) + ")",
             "VALUES (" + segnaposti.join(QStringLiteral(", ")) + ")"};
    for (const auto &[colonna, valore] : valori)
        w.SetParam(QLatin1String(colonna), valore);
    w.ExecSQL();

    w.Close();
    w.SQL = {QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=:ID")};
    w.ClearParams();
    w.SetParam(QStringLiteral("ID"), idQuarlo);
    w.ExecSQL();
}

// Every row of the document, in order, into the accounting document's rows.
void copiaRighe(const TDataModuleFatturaElettronica &fe, TTabXForm *t, IBTransaction &scrittura, IBTransaction &lettura,
                const QString &tabellaRighe, qint64 id, const QString &esente, const QVariant &idQuarlo)
{
    // the row statement prepared once for every row
    IBQuery ins(nullptr, t->IBDatabase5(), &scrittura);
    ins.SQL = {QStringLiteral("INSERT INTO RIGHE(CODICEFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, "
                              "PREZZOUNITARIO, IMPORTO, CODIVA)"),
               QStringLiteral("VALUES (:CODICEFATTURA, :NRIGA, :CODICEARTICOLO, :DESCRIZIONE, :QUANTITA, "
                              ":PREZZOUNITARIO, :IMPORTO, :CODIVA)")};
    ins.Prepare();
    IBQuery r(nullptr, t->IBDatabase1(), &lettura);
    r.SQL = {"SELECT * FROM " + tabellaRighe + " WHERE IDFATTURA=:ID ORDER BY NRIGA"};
    r.SetParam(QStringLiteral("ID"), id);
    for (r.Open(); !r.Eof(); r.Next()) {
        const std::optional<Importo> quantita = numero(r, "QUANTITA"), prezzo = numero(r, "PREZZOUNITARIO"),
                                     importo = numero(r, "IMPORTO"), aliquotaRiga = numero(r, "ALIQUOTAIVA");
        QVariant codice;
        if (aliquotaRiga && *aliquotaRiga > Soglia)
            codice = fe.CodiceIVADaAliquota(*aliquotaRiga);
        else if (importo && (*importo >= Centesimo || *importo <= -Centesimo))
            codice = esente;
        const IBField &articolo = r.FieldByName(QStringLiteral("CODICEPRESTAZIONE"));
        const IBField &descr = r.FieldByName(QStringLiteral("DESCRIZIONE"));
        ins.SetParam(QStringLiteral("CODICEFATTURA"), idQuarlo);
        ins.SetParam(QStringLiteral("NRIGA"), r.FieldByName(QStringLiteral("NRIGA")).AsInteger());
        ins.SetParam(QStringLiteral("CODICEARTICOLO"), articolo.IsNull() ? QVariant() : QVariant(articolo.AsString()));
        ins.SetParam(QStringLiteral("DESCRIZIONE"), descr.IsNull() ? QVariant() : QVariant(descr.AsString()));
        ins.SetParam(QStringLiteral("QUANTITA"), QVariant::fromValue(quantita.value_or(Importo::DaInteri(1))));
        ins.SetParam(QStringLiteral("PREZZOUNITARIO"), valore(prezzo));
        ins.SetParam(QStringLiteral("IMPORTO"), valore(importo));
        ins.SetParam(QStringLiteral("CODIVA"), codice);
        ins.ExecSQL();
    }
    r.Close();
}

} // namespace

QString TDataModuleFatturaElettronica::DescrizioneCodiceIVA(const QString &codice)
{
    // a snapshot of its own: one left open on the accounting archive would keep
    // its engine from collecting the rows every later transfer replaces
    LetturaIsolata l(dm_->TabX()->IBDatabase5());
    IBQuery &q = l.Apri({QStringLiteral("SELECT DESCRIZIONERIDOTTA FROM CODIVA WHERE CODICE=:CODICE")},
                        {{QStringLiteral("CODICE"), codice}});
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIZIONERIDOTTA")).AsString();
}

QString TDataModuleFatturaElettronica::CodiceIVADaAliquota(const Importo &aliquota) const
{
    QString codice;
    for (const auto &[a, c] : codiciIVA_)
        if (a == aliquota)
            codice = c;
    return codice;
}

bool TDataModuleFatturaElettronica::CheckFattureInQuarlo(const QString &id)
{
    return TrasferisciInQuarlo(TipoFattura, id);
}
bool TDataModuleFatturaElettronica::CheckFattur2InQuarlo(const QString &id)
{
    return TrasferisciInQuarlo(TipoFattura2, id);
}

bool TDataModuleFatturaElettronica::TrasferisciInQuarlo(int tipo, const QString &idDocumento)
{
    const DescrittoreDocumento *d = Descrittore(tipo);
    const std::optional<qint64> id = IdDocumento(idDocumento);
    if (!d || !id || (tipo != TipoFattura && tipo != TipoFattura2))
        return true;
    TTabXForm *t = dm_->TabX();
    const QString parola = QString::fromLatin1(d->parolaImpostazioni);
    struct Pulizia {
        std::vector<std::pair<Importo, QString>> &tabella;
        ~Pulizia() { tabella.clear(); }
    } pulizia{codiciIVA_};

    // 1-3: the transcoding pairs, the exempt code and its description
    codiciIVA_ = transcodificheIVA(t);
    if (codiciIVA_.empty())
        rifiuta(QStringLiteral("Transcodifica aliquota/codici IVA non configurata"));
    const QString esente = Impostazione::Testo(t, Chiave::FTE_CodIVAQuarloEs).trimmed();
    if (esente.isEmpty())
        rifiuta(QStringLiteral("Esenzione IVA default non configurata"));
    const QString descrizioneEsente = DescrizioneCodiceIVA(esente);

    // 4: the header, in a snapshot that serves every read of the main archive
    TransazionePropria lettura(nullptr, t->IBDatabase1());
    lettura.Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    lettura.StartTransaction();
    IBQuery q(nullptr, t->IBDatabase1(), &lettura);
    q.SQL = {"SELECT * FROM " + d->Testata() + " WHERE ID=:ID"};
    q.SetParam(QStringLiteral("ID"), *id);
    q.Open();
    if (q.Eof())
        rifiuta("Il documento " + idDocumento + " non è stato trovato");
    const TestataTrasferita h = leggiTestata(q);
    q.Close();

    // 5: line and type of the kind
    const QString linea = Impostazione::Testo(t, Chiave::FTE_Linea, {parola}).trimmed();
    const QString tipoDoc =
        Impostazione::Testo(t, Chiave::FTE_TipoDoc, {QString::number(h.medicinaLavoro ? 2 : 1), parola}).trimmed();
    if (linea.isEmpty() || tipoDoc.isEmpty())
        rifiuta(QStringLiteral("Linea e/o tipo documento di destinazione in Quarlo non configurati"));

    // 6-7: every rate of the header transcoded; one rate needs it on every row with an amount
    controllaAliquote(*this, t, lettura, d->Righe(), *id, h);

    // the client, read once, when the transfer writes
    std::optional<QVariantList> cliente;
    const ColonneIva iva = colonneIva(*this, h, esente, descrizioneEsente);

    // 8-16: the accounting document of the same line, date and number is
    // looked for in the snapshot of the transaction that writes it, and the
    // client is written first. Two workstations transferring one invoice at
    // once write the same client: the later one's write conflicts with the
    // earlier one's, and it starts again, finding the document the earlier
    // one wrote; so a document is transferred once even where the accounting
    // archive has no key on line, date and number.
    constexpr int Tentativi = 3;
    const QString erroreFattura =
        "Errore interno durante il riversamento in Quarlo della fattura ID \"" + idDocumento + "\":\r";
    for (int tentativo = 1;; ++tentativo) {
        TransazionePropria scrittura(nullptr, t->IBDatabase5());
        GuardiaScrittura guardia(&scrittura, GuardiaScrittura::Fine::Chiudendo);
        const DocumentoContabile doc = cercaDocumento(t, scrittura, linea, h);
        if (doc.intoccabile) {
            guardia.Annulla();
            // curavel-aree: fine (the reads' snapshot, several queries on it, ends with the transfer)
            lettura.Commit();
            return true;
        }
        QVariant idQuarlo = doc.id;

        // 10: the client
        if (!cliente)
            cliente = valoriCliente(t, lettura, h.cliente);
        if (TraIPassi)
            TraIPassi();

        // 11: the client, written first
        try {
            scriviCliente(t, scrittura, *cliente);
        } catch (const std::exception &e) {
            guardia.Annulla();
            if (sovrapposto(e) && tentativo < Tentativi)
                continue;
            rifiuta("Errore interno durante il riversamento in Quarlo del cliente \"" + h.cliente + "\":\r" +
                    QString::fromUtf8(e.what()));
        }
        try {
            // 12: the document's own identifier, or a new one
            if (!idQuarlo.isValid())
                idQuarlo = nuovoIdContabile(t, scrittura);
            const std::vector<ColonnaContabile> valori = {{"ID", idQuarlo},
                                                          {"LINEA", linea},
                                                          {"DATADOCUMENTO", h.data},
                                                          {"NDOCUMENTO", h.numeroDoc},
                                                          {"TIPODOCUMENTO", tipoDoc},
                                                          {"CODICECLIENTE", h.cliente},
                                                          {"TOTALEMERCE", valore(h.totaleImporti)},
                                                          {"NETTOMERCE", valore(h.totaleImporti)},
                                                          {"IMPONIBILE1", iva.imp[0]},
                                                          {"IMPONIBILE2", iva.imp[1]},
                                                          {"IMPONIBILE3", iva.imp[2]},
                                                          {"CODIVA1", iva.cod[0]},
                                                          {"CODIVA2", iva.cod[1]},
                                                          {"CODIVA3", iva.cod[2]},
                                                          {"PERCIVA1", iva.perc[0]},
                                                          {"PERCIVA2", iva.perc[1]},
                                                          {"PERCIVA3", iva.perc[2]},
                                                          {"IMPOSTA1", iva.tassa[0]},
                                                          {"IMPOSTA2", iva.tassa[1]},
                                                          {"IMPOSTA3", iva.tassa[2]},
                                                          {"ESENZIONE1", iva.esenzione[0]},
                                                          {"ESENZIONE2", iva.esenzione[1]},
                                                          {"ESENZIONE3", iva.esenzione[2]},
                                                          {"TOTALEIMPONIBILE", valore(h.totaleImporti)},
                                                          {"TOTALEIVA", iva.totaleIva},
                                                          {"ARTICOLO15A", almenoUnCentesimo(h.bollo)},
                                                          {"TOTALEDOCUMENTO", almenoUnCentesimo(h.totaleFattura)},
                                                          {"TOTNETTODAPAGARE", almenoUnCentesimo(h.totaleFattura)},
                                                          {"FATTURAGENERATADAPROCEST", 1},
                                                          {"REGISTRATO", 0},
                                                          {"SCARICATO", 0},
                                                          {"LIVELLOINVIOESTERNO", doc.livello}};
            scriviTestataContabile(t, scrittura, idQuarlo, valori);
            copiaRighe(*this, t, scrittura, lettura, d->Righe(), *id, esente, idQuarlo);
            guardia.Conferma();
        } catch (const std::exception &e) {
            guardia.Annulla();
            if (sovrapposto(e) && tentativo < Tentativi)
                continue;
            rifiuta(erroreFattura + QString::fromUtf8(e.what()));
        }
        // curavel-aree: fine (the reads' snapshot, several queries on it, ends with the transfer)
        lettura.Commit();
        return true;
    }
}

} // namespace curavel
