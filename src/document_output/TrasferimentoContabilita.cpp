// The transfer of an invoice (kind 0) or an invoice of line 2 (kind 2), with
// its client and rows, into the accounting program's Firebird archive, where
// the accounting program makes the electronic invoice. Every value is bound;
// rates are compared as exact amounts; the client, the header and the rows
// are written in one transaction, so a failure leaves the accounting archive
// as it was.
#include <QRegularExpression>
#include <optional>
#include <stdexcept>
#include <vector>

#include "document_data/TipiDocumento.h"
#include "document_output/FatturaElettronica.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"
#include "platform/Importo.h"

namespace curavel {

namespace {

constexpr Importo Soglia = Importo::DaDecimillesimi(90);   // 0.009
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

// A text column: NULL when empty.
QVariant testo(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }

QString testoAliquota(const Importo &a) { return a.Formatta(2); }

} // namespace

QString TDataModuleFatturaElettronica::DescrizioneCodiceIVA(const QString &codice)
{
    TTabXForm *t = dm_->TabX();
    IBQuery q(nullptr, t->IBDatabase5, t->IBTransaction5);
    q.SQL = {QStringLiteral("SELECT DESCRIZIONERIDOTTA FROM CODIVA WHERE CODICE=:CODICE")};
    q.SetParam(QStringLiteral("CODICE"), codice);
    t->IBTransaction5->Assicura();
    q.Open();
    const QString d = q.Eof() ? QString() : q.FieldByName(QStringLiteral("DESCRIZIONERIDOTTA")).AsString();
    q.Close();
    return d;
}

QString TDataModuleFatturaElettronica::CodiceIVADaAliquota(const Importo &aliquota) const
{
    QString codice;
    for (const auto &[a, c] : codiciIVA_)
        if (a == aliquota)
            codice = c;
    return codice;
}

bool TDataModuleFatturaElettronica::CheckFattureInQuarlo(const QString &id) { return TrasferisciInQuarlo(TipoFattura, id); }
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
    codiciIVA_.clear();
    for (int n = 1; n <= 3; ++n) {
        const Importo a = aliquotaImpostazione(Impostazione::Testo(t, Chiave::FTE_AliquotaIVA, {QString::number(n)}));
        const QString c = Impostazione::Testo(t, Chiave::FTE_CodIVAQuarlo, {QString::number(n)}).trimmed();
        if (a > Soglia && !c.isEmpty())
            codiciIVA_.emplace_back(a, c);
    }
    if (codiciIVA_.empty())
        rifiuta(QStringLiteral("Transcodifica aliquota/codici IVA non configurata"));
    const QString esente = Impostazione::Testo(t, Chiave::FTE_CodIVAQuarloEs).trimmed();
    if (esente.isEmpty())
        rifiuta(QStringLiteral("Esenzione IVA default non configurata"));
    const QString descrizioneEsente = DescrizioneCodiceIVA(esente);

    // 4: the header, in a snapshot that serves every read of the main archive
    IBTransaction lettura(nullptr, t->IBDatabase1);
    lettura.Params = OpzioniTransazione{OpzioneTransazione::Concurrency, OpzioneTransazione::NoWait};
    lettura.StartTransaction();
    IBQuery h(nullptr, t->IBDatabase1, &lettura);
    h.SQL = {"SELECT * FROM " + d->Testata() + " WHERE ID=:ID"};
    h.SetParam(QStringLiteral("ID"), *id);
    h.Open();
    if (h.Eof())
        rifiuta("Il documento " + idDocumento + " non è stato trovato");
    const QDate data = h.FieldByName(QStringLiteral("DATAFATTURA")).AsDate();
    const QString numeroDoc = h.FieldByName(QStringLiteral("NFATTURA")).AsString();
    const QString cliente = h.FieldByName(QStringLiteral("CODICECLIENTE")).AsString();
    const int tipoIva = h.FieldByName(QStringLiteral("TIPOIVA")).AsInteger();
    const bool medicinaLavoro = h.FieldByName(QStringLiteral("FLAG2")).AsInteger() == 1;
    const std::optional<Importo> percIva = numero(h, "PERCIVA"), importoIva = numero(h, "IMPORTOIVA"),
                                 totaleImporti = numero(h, "TOTALEIMPORTI"), bollo = numero(h, "FLAG1"),
                                 totaleFattura = numero(h, "TOTALEFATTURA");
    std::optional<Importo> imponibile[3], aliquota[3], imposta[3];
    for (int i = 0; i < 3; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        imponibile[i] = numero(h, ("IMPONIBILE" + n).constData());
        aliquota[i] = numero(h, ("ALIQUOTA" + n).constData());
        imposta[i] = numero(h, ("IMPOSTA" + n).constData());
    }
    h.Close();

    // 5: line and type of the kind
    const QString linea = Impostazione::Testo(t, Chiave::FTE_Linea, {parola}).trimmed();
    const QString tipoDoc =
        Impostazione::Testo(t, Chiave::FTE_TipoDoc, {QString::number(medicinaLavoro ? 2 : 1), parola}).trimmed();
    if (linea.isEmpty() || tipoDoc.isEmpty())
        rifiuta(QStringLiteral("Linea e/o tipo documento di destinazione in Quarlo non configurati"));

    // 6-7: every rate of the header transcoded; one rate needs it on every row with an amount
    for (const std::optional<Importo> &a : {percIva, aliquota[0], aliquota[1], aliquota[2]})
        if (a && CodiceIVADaAliquota(*a).isEmpty())
            rifiuta("Aliquota \"" + testoAliquota(*a) + "\" non " + "transcodificata");
    if (percIva && *percIva > Soglia) {
        IBQuery c(nullptr, t->IBDatabase1, &lettura);
        c.SQL = {"SELECT COUNT(*) AS N FROM " + d->Righe()
                 + " WHERE IDFATTURA=:ID AND ABS(COALESCE(IMPORTO,0))>0 AND COALESCE(ALIQUOTAIVA,0)=0"};
        c.SetParam(QStringLiteral("ID"), *id);
        c.Open();
        const int senza = c.FieldByName(QStringLiteral("N")).AsInteger();
        c.Close();
        if (senza > 0)
            rifiuta(QStringLiteral("Trovate righe senza aliquota IVA"));
    }

    // the client, read once, when the transfer writes
    std::optional<QVariantList> valoriCliente;
    auto leggiCliente = [&]() {
        IBQuery cl(nullptr, t->IBDatabase1, &lettura);
        cl.SQL = {QStringLiteral("SELECT * FROM CLIENTI WHERE CODICE=:CODICE")};
        cl.SetParam(QStringLiteral("CODICE"), cliente);
        cl.Open();
        if (cl.Eof())
            rifiuta("Cliente \"" + cliente + "\" non " + "trovato in anagrafica");
        auto campo = [&cl](const char *c) { return cl.FieldByName(QString::fromLatin1(c)).AsString(); };
        const QString ragSoc = campo("RAGSOC");
        valoriCliente = QVariantList{cliente,           testo(ragSoc),          testo(ragSoc.left(20)),
                                     testo(campo("INDIRIZZO")), testo(campo("CAP")), testo(campo("CITTA")),
                                     testo(campo("PROVINCIA")), testo(campo("PI")),  testo(campo("CF")),
                                     testo(campo("COGNOME")),   testo(campo("NOME")), testo(campo("SIGLANAZIONE")),
                                     testo(campo("PEC")),       testo(campo("CODICEDESTINATARIO"))};
        cl.Close();
    };

    // the header's columns that follow the VAT mode
    QVariant imp[3], cod[3], perc[3], tassa[3], esenzione[3], totaleIva = QVariant::fromValue(Importo());
    const QVariant zero = QVariant::fromValue(Importo());
    const QVariant descrizione = QVariant(descrizioneEsente); // an empty description stays an empty text
    if (tipoIva == 1) {
        const Importo totale = totaleImporti.value_or(Importo());
        imp[0] = valore(totaleImporti);
        if (percIva && *percIva > Soglia) {
            cod[0] = CodiceIVADaAliquota(*percIva);
            perc[0] = QVariant::fromValue(*percIva);
        } else {
            cod[0] = totale >= Importo() ? QVariant(esente) : QVariant();
            perc[0] = totale >= Centesimo ? zero : QVariant();
            esenzione[0] = totale >= Centesimo ? descrizione : QVariant();
        }
        if (importoIva && *importoIva > Soglia)
            tassa[0] = QVariant::fromValue(*importoIva);
        else
            tassa[0] = totale > Soglia ? zero : QVariant();
        totaleIva = importoIva && *importoIva >= Centesimo ? QVariant::fromValue(*importoIva) : zero;
    } else if (tipoIva == 2) {
        Importo somma;
        for (int i = 0; i < 3; ++i) {
            const Importo base = imponibile[i].value_or(Importo());
            imp[i] = valore(imponibile[i]);
            if (aliquota[i] && *aliquota[i] > Soglia) {
                cod[i] = CodiceIVADaAliquota(*aliquota[i]);
                perc[i] = QVariant::fromValue(*aliquota[i]);
            } else if (base >= Centesimo) {
                cod[i] = esente;
                perc[i] = zero;
                esenzione[i] = descrizione;
            }
            if (imposta[i] && *imposta[i] > Soglia)
                tassa[i] = QVariant::fromValue(*imposta[i]);
            else
                tassa[i] = base > Soglia ? zero : QVariant();
            somma += imposta[i].value_or(Importo());
        }
        totaleIva = somma >= Centesimo ? QVariant::fromValue(somma) : zero;
    } else {
        imp[0] = valore(totaleImporti);
        cod[0] = esente;
        perc[0] = zero;
        tassa[0] = zero;
        esenzione[0] = testo(descrizioneEsente);
    }
    auto almenoUnCentesimo = [&](const std::optional<Importo> &v) {
        return v && *v >= Centesimo ? QVariant::fromValue(*v) : zero;
    };

    // 8-16: the accounting document of the same line, date and number is
    // looked for in the snapshot of the transaction that writes it, and the
    // client is written first. Two workstations transferring one invoice at
    // once write the same client: the later one's write conflicts with the
    // earlier one's, and it starts again, finding the document the earlier
    // one wrote; so a document is transferred once even where the accounting
    // archive has no key on line, date and number.
    constexpr int Tentativi = 3;
    const QString erroreFattura = "Errore interno durante il riversamento in Quarlo della fattura ID \"" + idDocumento
                                  + "\":\r";
    // a write that another transfer's overlapped: the client or the document
    // written meanwhile
    auto sovrapposto = [](const std::exception &e) {
        const IBError *ib = dynamic_cast<const IBError *>(&e);
        constexpr long chiaveDoppia = 335544665, valoreDoppio = 335544349;
        return ib && (ib->ConflittoLock() || ib->HaCodice(chiaveDoppia) || ib->HaCodice(valoreDoppio));
    };
    for (int tentativo = 1;; ++tentativo) {
        IBTransaction scrittura(nullptr, t->IBDatabase5);
        GuardiaScrittura guardia(&scrittura, GuardiaScrittura::Fine::Chiudendo);
        QVariant idQuarlo;
        qint64 livello = 1;
        {
            IBQuery q(nullptr, t->IBDatabase5, &scrittura);
            q.SQL = {QStringLiteral("SELECT ID, STATUSGENINVFTELETTRONICA, LIVELLOINVIOESTERNO FROM FATTURE"),
                     QStringLiteral("WHERE LINEA=:LINEA AND DATADOCUMENTO=:DATA AND NDOCUMENTO=:NUMERO")};
            q.SetParam(QStringLiteral("LINEA"), linea);
            q.SetParam(QStringLiteral("DATA"), data);
            q.SetParam(QStringLiteral("NUMERO"), numeroDoc);
            q.Open();
            if (!q.Eof()) {
                const QString stato = q.FieldByName(QStringLiteral("STATUSGENINVFTELETTRONICA")).AsString();
                const qint64 prima = q.FieldByName(QStringLiteral("LIVELLOINVIOESTERNO")).AsInt64();
                idQuarlo = q.FieldByName(QStringLiteral("ID")).AsInt64();
                if (stato.isEmpty() || stato == QLatin1String("XML_ERRORE_GEN")) {
                    livello = prima + 1;
                } else if (Impostazione::Intero(t, Chiave::FTE_GenFTElettronica) == 3) {
                    livello = prima + 1000;
                } else {
                    // its electronic invoice exists and may not be overwritten
                    q.Close();
                    guardia.Annulla();
                    lettura.Commit();
                    return true;
                }
            }
            q.Close();
        }

        // 10: the client
        if (!valoriCliente)
            leggiCliente();
        if (TraIPassi)
            TraIPassi();

        // 11: the client, written first
        try {
            IBQuery w(nullptr, t->IBDatabase5, &scrittura);
            w.SQL = {QStringLiteral("UPDATE OR INSERT INTO CLIENTI (CODICE, RAGSOC, DESCRIZIONESINTETICA, INDIRIZZO, "
                                    "CAP, CITTA, PROVINCIA, PI, CF, PFCOGNOME, PFNOME, CODICEPAESE, "
                                    "PEC_PERFATTURAELETTRONICA, SDI_PERFATTURAELETTRONICA)"),
                     QStringLiteral("VALUES (:P0, :P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9, :P10, :P11, :P12, "
                                    ":P13)")};
            for (int i = 0; i < valoriCliente->size(); ++i)
                w.SetParam("P" + QString::number(i), (*valoriCliente)[i]);
            w.ExecSQL();
        } catch (const std::exception &e) {
            guardia.Annulla();
            if (sovrapposto(e) && tentativo < Tentativi)
                continue;
            rifiuta("Errore interno durante il riversamento in Quarlo del cliente \"" + cliente + "\":\r"
                    + QString::fromUtf8(e.what()));
        }
        try {
            // 12: an identifier drawn here is not given back
            if (!idQuarlo.isValid()) {
                IBQuery g(nullptr, t->IBDatabase5, &scrittura);
                g.SQL = {QStringLiteral("SELECT GEN_ID(IDFATTURECOUNTER,1) AS IDFATTURA FROM RDB$DATABASE")};
                g.Open();
                idQuarlo = g.FieldByName(QStringLiteral("IDFATTURA")).AsInt64();
                g.Close();
            }

            IBQuery w(nullptr, t->IBDatabase5, &scrittura);
            w.SQL = {QStringLiteral("UPDATE OR INSERT INTO FATTURE (ID, LINEA, DATADOCUMENTO, NDOCUMENTO, TIPODOCUMENTO, "
                                    "CODICECLIENTE, TOTALEMERCE, NETTOMERCE, IMPONIBILE1, IMPONIBILE2, IMPONIBILE3, "
                                    "CODIVA1, CODIVA2, CODIVA3, PERCIVA1, PERCIVA2, PERCIVA3, IMPOSTA1, IMPOSTA2, "
                                    "IMPOSTA3, ESENZIONE1, ESENZIONE2, ESENZIONE3, TOTALEIMPONIBILE, TOTALEIVA, "
                                    "ARTICOLO15A, TOTALEDOCUMENTO, TOTNETTODAPAGARE, FATTURAGENERATADAPROCEST, "
                                    "REGISTRATO, SCARICATO, LIVELLOINVIOESTERNO)")};
            const QVariantList valori = {
                idQuarlo, linea, data, numeroDoc, tipoDoc, cliente, valore(totaleImporti), valore(totaleImporti),
                imp[0], imp[1], imp[2], cod[0], cod[1], cod[2], perc[0], perc[1], perc[2], tassa[0], tassa[1],
                tassa[2], esenzione[0], esenzione[1], esenzione[2], valore(totaleImporti), totaleIva,
                almenoUnCentesimo(bollo), almenoUnCentesimo(totaleFattura), almenoUnCentesimo(totaleFattura), 1, 0, 0,
                livello};
            QStringList segnaposti;
            for (int i = 0; i < valori.size(); ++i)
                segnaposti << ":P" + QString::number(i);
            w.SQL << "VALUES (" + segnaposti.join(QStringLiteral(", ")) + ")";
            for (int i = 0; i < valori.size(); ++i)
                w.SetParam("P" + QString::number(i), valori[i]);
            w.ExecSQL();

            w.Close();
            w.SQL = {QStringLiteral("DELETE FROM RIGHE WHERE CODICEFATTURA=:ID")};
            w.ClearParams();
            w.SetParam(QStringLiteral("ID"), idQuarlo);
            w.ExecSQL();

            // the row statement prepared once for every row
            IBQuery ins(nullptr, t->IBDatabase5, &scrittura);
            ins.SQL = {QStringLiteral("INSERT INTO RIGHE(CODICEFATTURA, NRIGA, CODICEARTICOLO, DESCRIZIONE, QUANTITA, "
                                      "PREZZOUNITARIO, IMPORTO, CODIVA)"),
                       QStringLiteral("VALUES (:CODICEFATTURA, :NRIGA, :CODICEARTICOLO, :DESCRIZIONE, :QUANTITA, "
                                      ":PREZZOUNITARIO, :IMPORTO, :CODIVA)")};
            ins.Prepare();
            IBQuery r(nullptr, t->IBDatabase1, &lettura);
            r.SQL = {"SELECT * FROM " + d->Righe() + " WHERE IDFATTURA=:ID ORDER BY NRIGA"};
            r.SetParam(QStringLiteral("ID"), *id);
            for (r.Open(); !r.Eof(); r.Next()) {
                const std::optional<Importo> quantita = numero(r, "QUANTITA"), prezzo = numero(r, "PREZZOUNITARIO"),
                                             importo = numero(r, "IMPORTO"), aliquotaRiga = numero(r, "ALIQUOTAIVA");
                QVariant codice;
                if (aliquotaRiga && *aliquotaRiga > Soglia)
                    codice = CodiceIVADaAliquota(*aliquotaRiga);
                else if (importo && (*importo >= Centesimo || *importo <= -Centesimo))
                    codice = esente;
                const IBField &articolo = r.FieldByName(QStringLiteral("CODICEPRESTAZIONE"));
                const IBField &descr = r.FieldByName(QStringLiteral("DESCRIZIONE"));
                ins.SetParam(QStringLiteral("CODICEFATTURA"), idQuarlo);
                ins.SetParam(QStringLiteral("NRIGA"), r.FieldByName(QStringLiteral("NRIGA")).AsInteger());
                ins.SetParam(QStringLiteral("CODICEARTICOLO"),
                             articolo.IsNull() ? QVariant() : QVariant(articolo.AsString()));
                ins.SetParam(QStringLiteral("DESCRIZIONE"), descr.IsNull() ? QVariant() : QVariant(descr.AsString()));
                ins.SetParam(QStringLiteral("QUANTITA"), QVariant::fromValue(quantita.value_or(Importo::DaInteri(1))));
                ins.SetParam(QStringLiteral("PREZZOUNITARIO"), valore(prezzo));
                ins.SetParam(QStringLiteral("IMPORTO"), valore(importo));
                ins.SetParam(QStringLiteral("CODIVA"), codice);
                ins.ExecSQL();
            }
            r.Close();
            guardia.Conferma();
        } catch (const std::exception &e) {
            guardia.Annulla();
            if (sovrapposto(e) && tentativo < Tentativi)
                continue;
            rifiuta(erroreFattura + QString::fromUtf8(e.what()));
        }
        lettura.Commit();
        return true;
    }
}

} // namespace curavel
