#include "foundation/PosizioneForm.h"

#include <memory>
#include <optional>

#include <QWidget>

#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

const QString tabellaPosizioni = QStringLiteral("STOPOS1");

QStringList righeChiave(int utente, int situazione, int progetto)
{
    return {"WHERE (CodiceSituazione=" + LetteraleSQL(situazione) + ")",
            "AND (CodiceUtente=" + LetteraleSQL(utente) + ")",
            "AND (CodiceProgetto=" + LetteraleSQL(progetto) + ")"};
}

void apriPosizione(IBQuery &q, int utente, int situazione, int progetto)
{
    q.SQL = QStringList{"SELECT * FROM \"" + tabellaPosizioni + "\""} + righeChiave(utente, situazione, progetto);
    q.Open();
}

} // namespace

void ComponiSQLAggiornamento(IBQuery *query, const QString &tabella, const QString &tipo, TAggiornamentoSQL *agg)
{
    const QString t = tipo.toUpper();
    if (t != QLatin1String("UPDATE") && t != QLatin1String("INSERT"))
        return;
    // A copy of its own, so that the caller's cursor stays where it is.
    QStringList campi;
    {
        IBQuery copia(nullptr, query->Database(), query->Transaction());
        copia.SQL = query->SQL;
        copia.Open();
        campi = copia.NomiCampi();
        copia.Close();
    }
    const int n = int(campi.size());
    if (t == QLatin1String("UPDATE")) {
        QStringList &s = agg->ModifySQL;
        s.clear();
        s << "UPDATE \"" + tabella + "\"" << QStringLiteral("SET");
        for (int i = 0; i < n; ++i)
            s << campi[i] + "=:" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
    } else {
        QStringList &s = agg->InsertSQL;
        s.clear();
        s << "INSERT INTO \"" + tabella + "\"" << QStringLiteral("(");
        for (int i = 0; i < n; ++i)
            s << campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
        s << QStringLiteral(")") << QStringLiteral("VALUES") << QStringLiteral("(");
        for (int i = 0; i < n; ++i)
            s << ":" + campi[i] + (i < n - 1 ? QStringLiteral(",") : QString());
        s << QStringLiteral(")");
    }
}

QString DataSQL(const QDate &data)
{
    return LetteraleSQLData(data);
}

QString DataSQLScript(const QDate &data)
{
    return LetteraleSQLData(data);
}

void ScriviRigaPosizioni(IBQuery &letta, IBTransaction &tr, const QString &tabella, const QStringList &righeChiave,
                         int progetto, int situazione, int utente, const QVariantMap &valori)
{
    const bool nuova = letta.Eof();
    TAggiornamentoSQL agg;
    ComponiSQLAggiornamento(&letta, tabella, "UPDATE", &agg);
    ComponiSQLAggiornamento(&letta, tabella, "INSERT", &agg);
    agg.ModifySQL += righeChiave;
    IBQuery scrivi(nullptr, letta.Database(), &tr);
    if (nuova) {
        scrivi.SQL = agg.InsertSQL;
        for (const QString &c : letta.NomiCampi())
            scrivi.SetParam(c, QVariant());
        scrivi.SetParam("CodiceProgetto", progetto);
        scrivi.SetParam("CodiceSituazione", situazione);
        scrivi.SetParam("CodiceUtente", utente);
    } else {
        // Every column goes back as read, so the other choices kept in the row survive.
        scrivi.SQL = agg.ModifySQL;
        for (int i = 0; i < letta.FieldCount(); ++i)
            scrivi.SetParam(letta.Fields(i).FieldName(), letta.Fields(i).Value());
    }
    for (auto it = valori.begin(); it != valori.end(); ++it)
        scrivi.SetParam(it.key(), it.value());
    letta.Close();
    scrivi.ExecSQL();
}

void SalvaPosizioneForm(QWidget *form, int utente, int situazione, int progetto, IBDatabase *db)
{
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    GuardiaScrittura g(&tr, GuardiaScrittura::Fine::Chiudendo);
    apriPosizione(q, utente, situazione, progetto);

    const int x = form->x(), y = form->y(), w = form->width(), h = form->height();
    const bool nuova = q.Eof();
    const bool cambiata = nuova || q.FieldByName("PosX").AsInteger() != x || q.FieldByName("PosY").AsInteger() != y
                          || q.FieldByName("DimX").AsInteger() != w || q.FieldByName("DimY").AsInteger() != h;
    if (cambiata) {
        q.First();
        ScriviRigaPosizioni(q, tr, tabellaPosizioni, righeChiave(utente, situazione, progetto), progetto, situazione,
                            utente, {{"PosX", x}, {"PosY", y}, {"DimX", w}, {"DimY", h}});
    }
    g.Conferma();
}

void CaricaPosizioneForm(QWidget *controllo, int utente, int situazione, int progetto, IBDatabase *db,
                         IBTransaction *transazione, IBQuery *tenuta)
{
    // in the caller's running transaction when it hands one: no transaction of its own to pay for
    std::unique_ptr<IBTransaction> propria;
    std::optional<GuardiaScrittura> finePropria;
    if (!transazione) {
        propria = std::make_unique<IBTransaction>(nullptr, db);
        transazione = propria.get();
        finePropria.emplace(transazione, GuardiaScrittura::Fine::Chiudendo);
    }
    std::optional<IBQuery> propriaQuery;
    IBQuery &q = tenuta ? *tenuta : propriaQuery.emplace(nullptr, db, transazione);
    q.SetTransaction(transazione);
    // one text for every window, so that a kept statement is prepared once
    q.SQL = {"SELECT * FROM \"" + tabellaPosizioni + "\"",
             "WHERE (CodiceSituazione=:SITUAZIONE)AND(CodiceUtente=:UTENTE)AND(CodiceProgetto=:PROGETTO)"};
    q.SetParam("SITUAZIONE", situazione);
    q.SetParam("UTENTE", utente);
    q.SetParam("PROGETTO", progetto);
    q.Open();
    if (!q.Eof()) {
        // Applied as stored: a monitor that is gone leaves the window out of sight.
        controllo->move(q.FieldByName("PosX").AsInteger(), controllo->y());
        controllo->move(controllo->x(), q.FieldByName("PosY").AsInteger());
        controllo->resize(q.FieldByName("DimX").AsInteger(), controllo->height());
        controllo->resize(controllo->width(), q.FieldByName("DimY").AsInteger());
    }
    q.Close();
    if (tenuta)
        tenuta->SetTransaction(nullptr); // the caller's transaction may end before the next window
    if (finePropria)
        finePropria->Conferma();
}

} // namespace curavel
