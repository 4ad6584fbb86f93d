#include "agenda/ModelloAgenda.h"

#include <QTime>

#include "agenda/SegniAgenda.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

// The system's window colour: a colour setting missing paints as the grid's own.
constexpr int clWindow = int(0xFF000005);

// A colour setting: a decimal colour value; missing or unreadable gives the default.
int coloreImpostazione(TTabXForm *tx, Chiave chiave, int predefinito)
{
    return Impostazione::Intero(tx, chiave).value_or(predefinito);
}

} // namespace

ImpostazioniAgenda ImpostazioniAgenda::Leggi(TTabXForm *tx)
{
    const auto attiva = [tx](Chiave chiave) { return Impostazione::Attiva(tx, chiave); };
    ImpostazioniAgenda i;
    i.BloccaSchedaSuFerie = attiva(Chiave::BloccaSchedaSuFerie);
    i.VincolaSchedaSuIndisp = attiva(Chiave::VincolaSchedaSuIndisp);
    i.AbBloccoAge = attiva(Chiave::AbBloccoAge);
    i.RiportoStatus = attiva(Chiave::RiportoStatus);
    i.AttivaColoriSuSt = attiva(Chiave::AttivaColoriSuSt);
    i.AttivaColoriSuNomiProf = attiva(Chiave::AttivaColoriSuNomiProf);
    i.TelefonoDecodificato = attiva(Chiave::TelefonoDecodificato);
    i.AppNum = attiva(Chiave::AppNum);
    i.AbilitaNote1 = attiva(Chiave::AbilitaNote1);
    i.AttivaRadiografie = tx->GetV(ChiaveContesto::AttivaRadiografie) == QLatin1String("Si");
    i.ColoreFerie = coloreImpostazione(tx, Chiave::ColoreFerie, clWindow);
    i.ColoreIndisp = coloreImpostazione(tx, Chiave::ColoreIndisp, clWindow);
    i.ColoreDispSupp = coloreImpostazione(tx, Chiave::ColoreDispSupp, clWindow);
    i.ColoreGiroDaAgenda = coloreImpostazione(tx, Chiave::ColoreGiroDaAgenda, clWindow);
    return i;
}

QColor ColoreAgenda(int valore)
{
    if ((unsigned(valore) & 0xFF000000u) != 0)
        return {};
    return DaValoreColore(valore);
}

TModelloAgenda::TModelloAgenda(QObject *padre, Genere genere, const ImpostazioniAgenda &impostazioni, Telefono telefono)
    : TModelloQuery(padre), impostazioni_(impostazioni), telefono_(std::move(telefono)), genere_(genere)
{
}

QVariant TModelloAgenda::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::BackgroundRole)
        return TModelloQuery::data(index, role);
    IBQuery *q = Query();
    if (!index.isValid() || !q || !q->Active())
        return TModelloQuery::data(index, role);
    const ImpostazioniAgenda &imp = impostazioni_;
    const QString nome = NomeCampo(index.column()).toUpper();
    auto campo = [&](const char *n) {
        const int i = q->IndiceCampo(QString::fromLatin1(n));
        return i < 0 ? QVariant() : q->ValoreRiga(index.row(), i);
    };
    if (genere_ == Schede) {
        if (role == Qt::BackgroundRole && nome == "CODICEPROFESSIONISTA" && imp.AttivaColoriSuNomiProf) {
            const QString status = campo("STATUS").toString();
            const int c = status == "1"   ? imp.ColoreFerie
                          : status == "2" ? imp.ColoreIndisp
                          : status == "3" ? imp.ColoreDispSupp
                                          : 0;
            if (c != 0)
                return ColoreAgenda(c);
        }
        return TModelloQuery::data(index, role);
    }
    if (role == Qt::DisplayRole) {
        if (nome == "ORA") {
            const QVariant v = campo("ORA");
            return v.isNull() ? QString() : v.toTime().toString("hh:mm");
        }
        if (nome == "DATIINCOMPLETI")
            return campo("DATIINCOMPLETI").toString() == "1" ? QStringLiteral("*") : QString();
        if (nome == "TEL" && imp.TelefonoDecodificato)
            return telefono_(campo("CODICECLIENTE").toString());
        return TModelloQuery::data(index, role);
    }
    // background
    if (nome == "ORA") {
        const int c = campo("COLORE").toInt();
        if (c != 0)
            return ColoreAgenda(c);
    } else if (nome == "CODICECLIENTE") {
        const QColor c = ColoreSegnoCliente(SegnoCliente(campo("NOTE").toString(), genere_ == Dettagli));
        if (c.isValid())
            return c;
    } else if (nome == "CODICEPRESTAZIONE") {
        if (imp.AttivaRadiografie) {
            const QColor c = ColoreSegnoPrestazione(SegnoPrestazione(campo("NOTE").toString()));
            if (c.isValid())
                return c;
        }
    } else if ((nome == "STANZA" || nome == "PROGRESSIVO") && imp.AttivaColoriSuSt) {
        const int c = campo("COLOREST").toInt();
        if (c > 0)
            return ColoreAgenda(c);
    }
    return TModelloQuery::data(index, role);
}

} // namespace curavel
