#pragma once
// The settings members' tests: the keys in TABX, the live values a practice
// had before the import, and the general settings window over them.
#include <QApplication>
#include <QFile>
#include <memory>

#include "../importazione_tabelle/FixtureImport.h"
#include "foundation/CatalogoImpostazioni.h"
#include "foundation/TabXForm.h"
#include "foundation/Utilita.h"
#include "settings/ImpVarForm.h"

extern "C" int ShowImpVarFormX(int utente, int finestra);

namespace curavel::test {

class ImportImpostazioni : public ImportDati {
protected:
    static bool memo_(const QString &nome)
    {
        const DescrittoreImpostazione *d = Impostazione::Cerca(nome);
        EXPECT_NE(d, nullptr) << nome.toStdString();
        return d && d->genere == GenereImpostazione::Memo;
    }
    static bool riservata(const QString &nome)
    {
        const DescrittoreImpostazione *d = Impostazione::Cerca(nome);
        return d && d->ambito == AmbitoImpostazione::Riservata;
    }
    // A workstation of user 1 on the archive, as the readers of the settings open it.
    std::unique_ptr<TTabXForm> postazione()
    {
        auto t = std::make_unique<TTabXForm>(nullptr, 0);
        t->SetUserPerNum(1);
        t->Inserisci("PLX", ChiaveContesto::Archivio, "", inst.archivio, "", "", "", "", "1");
        EXPECT_TRUE(t->ConnettiDatabase1(ChiaveContesto::Archivio));
        return t;
    }
    // The company-wide value of a key, "" for none or NULL; a password, never
    // in TABX, as the store gives it to its readers.
    QString tabx(const QString &nome)
    {
        const QVariant v = LeggiValore(inst.archivio, QString("SELECT ") + (memo_(nome) ? "MEMO" : "TESTO") +
                                                          " FROM TABX WHERE UTENTE IS NULL AND NOME='" + nome + "'");
        if (!riservata(nome))
            return v.toString();
        EXPECT_TRUE(v.isNull()) << nome.toStdString() << " in TABX: " << v.toString().toStdString();
        return Impostazione::TestoDi(postazione().get(), nome);
    }
    // A value the practice had before the import.
    void vivo(const QString &nome, const QString &valore = "VIVO")
    {
        if (riservata(nome)) {
            EXPECT_TRUE(Impostazione::Scrivi(postazione().get(), Impostazione::PerNome(nome), valore));
            return;
        }
        inst.SQLArchivio(
            QString("INSERT INTO TABX (CODICE, NOME, %1) VALUES (GEN_ID(CODICETABXCOUNTER, 1), '%2', '%3')")
                .arg(memo_(nome) ? "MEMO" : "TESTO", nome, valore));
    }
    QString errore() const
    {
        QFile f(QDir::current().filePath("Errore.sql"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The general settings window as the user opens it: what its controls
    // show (and would save) for the named keys that it has.
    std::map<QString, QString> finestra(const QStringList &nomi)
    {
        std::map<QString, QString> visti;
        EXPECT_EQ(ShowImpVarFormX(1, 7), 0);
        TImpVarForm *w = nullptr;
        for (QWidget *x : QApplication::topLevelWidgets())
            if (auto *i = qobject_cast<TImpVarForm *>(x); i && i->isVisible())
                w = i;
        EXPECT_NE(w, nullptr);
        if (!w)
            return visti;
        for (const TImpVarForm::Controllo &c : w->Controlli) {
            const QString nome = Impostazione::NomeVoce(*c.voce);
            if (nomi.contains(nome))
                visti[nome] = w->Valore(c);
        }
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return visti;
    }
};

} // namespace curavel::test
