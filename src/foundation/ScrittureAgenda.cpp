#include "foundation/ScrittureAgenda.h"

#include "platform/Dialoghi.h"
#include "platform/IBDatabase.h"

namespace curavel {

namespace {

class AgendaAssente final : public ScrittureAgenda {
    static bool rifiuta()
    {
        MessageDlg(QStringLiteral("Agenda non disponibile"), TipoMsg::Information, mbOK);
        return false;
    }

public:
    bool SegnaFatturato(TDataModuleCuravelF *, const RigaAgenda &, const QString &) override { return rifiuta(); }
    bool Prenota(TDataModuleCuravelF *, const RigaAgenda &, const ValoriAppuntamento &, const QString &) override
    {
        return rifiuta();
    }
    bool Libera(TDataModuleCuravelF *, const RigaAgenda &, bool) override { return rifiuta(); }
    bool ScriviNota(TDataModuleCuravelF *, const RigaAgenda &, const QString &, const QVariant &,
                    const QString &) override
    {
        return rifiuta();
    }
    bool Segna(TDataModuleCuravelF *, const RigaAgenda &, const QString &, const QVariant &, const QString &) override
    {
        return rifiuta();
    }
    // the caller's transaction is rolled back and the caller tells the user
    qint64 AggiornaInTransazione(IBTransaction *, const ChiaveAppuntamento &, const ValoriAppuntamento &) override
    {
        throw IBError(QStringLiteral("Agenda non disponibile"), 0, {});
    }
    qint64 LiberaInTransazione(IBTransaction *, const ChiaveAppuntamento &, const QString &) override
    {
        throw IBError(QStringLiteral("Agenda non disponibile"), 0, {});
    }
};

std::unique_ptr<ScrittureAgenda> &installate()
{
    static std::unique_ptr<ScrittureAgenda> s;
    return s;
}

} // namespace

void InstallaScrittureAgenda(std::unique_ptr<ScrittureAgenda> s) { installate() = std::move(s); }

ScrittureAgenda &ScrittureAppuntamenti()
{
    static AgendaAssente assente;
    return installate() ? *installate() : assente;
}

} // namespace curavel
