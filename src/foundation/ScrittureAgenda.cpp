#include "foundation/ScrittureAgenda.h"

#include "platform/Dialoghi.h"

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
    bool Segna(TDataModuleCuravelF *, const RigaAgenda &, const QString &, const QVariant &,
               const QString &) override
    {
        return rifiuta();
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
