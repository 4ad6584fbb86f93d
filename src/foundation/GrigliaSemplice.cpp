#include "foundation/GrigliaSemplice.h"

#include <QTableView>

#include "foundation/AspettoGriglia.h"
#include "foundation/ModelloQuery.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {
TModelloQuery *modelloAperto(QTableView *griglia)
{
    auto *m = griglia ? qobject_cast<TModelloQuery *>(griglia->model()) : nullptr;
    return m && m->Query() && m->Query()->Active() ? m : nullptr;
}
} // namespace

void SalvaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia)
{
    TModelloQuery *m = modelloAperto(griglia);
    if (!m)
        return;
    const auto righe = LeggiRigheAspetto(db, QStringLiteral("STOASP1"), situazione, utente, progetto, true);
    if (!AspettoDiverso(griglia, righe))
        return;
    IBTransaction tr(nullptr, db);
    IBQuery q(nullptr, db, &tr);
    q.SQL = QStringList{QStringLiteral("DELETE FROM STOASP1")} + RigheChiaveAspetto(situazione, utente, progetto);
    q.ExecSQL();
    q.SQL = {"INSERT INTO STOASP1 (CODICESITUAZIONE, CODICEUTENTE, CODICEPROGETTO, NOMECAMPO, ORIGINE, POSIZIONE,"
             " LARGHEZZA, NOMECOLONNA, COLORECOLONNA, VISIBILE)",
             "VALUES (:CODICESITUAZIONE, :CODICEUTENTE, :CODICEPROGETTO, :NOMECAMPO, :ORIGINE, :POSIZIONE,"
             " :LARGHEZZA, :NOMECOLONNA, :COLORECOLONNA, :VISIBILE)"};
    for (int c = 0; c < m->columnCount(); ++c) {
        q.SetParam("CODICESITUAZIONE", situazione);
        q.SetParam("CODICEUTENTE", utente);
        q.SetParam("CODICEPROGETTO", progetto);
        q.SetParam("NOMECAMPO", m->NomeCampo(c).toUpper());
        q.SetParam("ORIGINE", m->Origine(c));
        q.SetParam("POSIZIONE", c);
        q.SetParam("LARGHEZZA", LarghezzaColonna(griglia, c));
        q.SetParam("NOMECOLONNA", m->Titolo(c));
        q.SetParam("COLORECOLONNA", AValoreColore(m->Colore(c)));
        q.SetParam("VISIBILE", griglia->isColumnHidden(c) ? 0 : 1);
        q.ExecSQL();
    }
    if (tr.Active())
        tr.Commit();
}

void CaricaLayoutGriglia(IBDatabase *db, int utente, int progetto, int situazione, QTableView *griglia)
{
    if (!modelloAperto(griglia))
        return;
    ApplicaRigheAspetto(griglia, LeggiRigheAspetto(db, QStringLiteral("STOASP1"), situazione, utente, progetto, false),
                        false);
}

} // namespace curavel
