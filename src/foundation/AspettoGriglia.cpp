#include "foundation/AspettoGriglia.h"

#include <QTableView>

#include "foundation/ModelloQuery.h"
#include "foundation/Utilita.h"
#include "platform/IBDatabase.h"

namespace curavel {

QStringList RigheChiaveAspetto(int situazione, int utente, int progetto)
{
    return {"WHERE (CodiceSituazione=" + LetteraleSQL(situazione) + ")",
            "AND (CodiceUtente=" + LetteraleSQL(utente) + ")",
            "AND (CodiceProgetto=" + LetteraleSQL(progetto) + ")"};
}

std::vector<TRigaAspetto> LeggiRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente,
                                            int progetto, bool ordinate)
{
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = QStringList{"SELECT * FROM " + tabellaSQL} + RigheChiaveAspetto(situazione, utente, progetto);
    if (ordinate)
        q.SQL << QStringLiteral("ORDER BY Posizione");
    q.Open();
    std::vector<TRigaAspetto> righe;
    for (; !q.Eof(); q.Next()) {
        TRigaAspetto r;
        r.nomeCampo = q.FieldByName("NOMECAMPO").AsString();
        r.larghezza = q.FieldByName("LARGHEZZA").AsInteger();
        r.posizione = q.FieldByName("POSIZIONE").AsInteger();
        r.nomeColonna = q.FieldByName("NOMECOLONNA").AsString();
        r.ordinamento = q.FieldByName("ORDINAMENTO").Value();
        r.visibile = q.FieldByName("VISIBILE").AsInteger();
        r.colore = q.FieldByName("COLORECOLONNA").AsInteger();
        r.origine = q.FieldByName("ORIGINE").AsString();
        righe.push_back(r);
    }
    q.Close();
    tr.Commit();
    return righe;
}

bool AspettoDiverso(const QTableView *vista, const std::vector<TRigaAspetto> &righe)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m || int(righe.size()) != m->columnCount())
        return true;
    for (int i = 0; i < m->columnCount(); ++i) {
        const TRigaAspetto &r = righe[size_t(i)];
        if (r.nomeCampo != m->NomeCampo(i).toUpper().left(31) || r.posizione != i
            || r.larghezza != LarghezzaColonna(vista, i))
            return true;
    }
    return false;
}

void ApplicaRigheAspetto(QTableView *vista, const std::vector<TRigaAspetto> &righe, bool coloreZeroAzzera)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m)
        return;
    const int n = m->columnCount();
    for (const TRigaAspetto &r : righe) {
        const int c = m->ColonnaPerNome(r.nomeCampo);
        if (c < 0 || r.posizione < 0 || r.posizione >= n)
            continue;
        SpostaColonna(vista, c, r.posizione);
    }
    for (const TRigaAspetto &r : righe) {
        const int c = m->ColonnaPerNome(r.nomeCampo);
        if (c < 0 || r.posizione < 0 || r.posizione >= n)
            continue;
        ImpostaLarghezzaColonna(vista, c, r.larghezza);
        m->ImpostaTitolo(c, r.nomeColonna);
        if (r.colore != 0)
            m->ImpostaColore(c, DaValoreColore(r.colore));
        else if (coloreZeroAzzera)
            m->ImpostaColore(c, QColor());
        ImpostaVisibileColonna(vista, c, r.visibile != 0);
    }
}

void ScriviRigheAspetto(IBDatabase *db, const QString &tabellaSQL, int situazione, int utente, int progetto,
                        QTableView *vista, const std::function<QVariant(int)> &ordinamento, int lunghezzaTitolo)
{
    auto *m = qobject_cast<TModelloQuery *>(vista->model());
    if (!m)
        return;
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = QStringList{"DELETE FROM " + tabellaSQL} + RigheChiaveAspetto(situazione, utente, progetto);
    q.ExecSQL();
    q.SQL = {"INSERT INTO " + tabellaSQL
                 + " (CODICEPROGETTO, CODICESITUAZIONE, CODICEUTENTE, NOMECAMPO, LARGHEZZA, POSIZIONE, NOMECOLONNA,"
                   " ORDINAMENTO, VISIBILE, COLORECOLONNA, ORIGINE)",
             "VALUES (:CODICEPROGETTO, :CODICESITUAZIONE, :CODICEUTENTE, :NOMECAMPO, :LARGHEZZA, :POSIZIONE,"
             " :NOMECOLONNA, :ORDINAMENTO, :VISIBILE, :COLORECOLONNA, :ORIGINE)"};
    for (int c = 0; c < m->columnCount(); ++c) {
        q.SetParam("CODICEPROGETTO", progetto);
        q.SetParam("CODICESITUAZIONE", situazione);
        q.SetParam("CODICEUTENTE", utente);
        q.SetParam("NOMECAMPO", m->NomeCampo(c).toUpper().left(31));
        q.SetParam("LARGHEZZA", LarghezzaColonna(vista, c));
        q.SetParam("POSIZIONE", c);
        q.SetParam("NOMECOLONNA", m->Titolo(c).left(lunghezzaTitolo));
        q.SetParam("ORDINAMENTO", ordinamento ? ordinamento(c) : QVariant());
        q.SetParam("VISIBILE", vista->isColumnHidden(c) ? 0 : 1);
        q.SetParam("COLORECOLONNA", AValoreColore(m->Colore(c)));
        q.SetParam("ORIGINE", m->Origine(c).left(70));
        q.ExecSQL();
    }
    tr.Commit();
}

} // namespace curavel
