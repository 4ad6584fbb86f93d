// The SMS texts from their templates, the cleaning of numbers and prefixes,
// and the verdict on the gateway's replies.
#include <gtest/gtest.h>

#include "Installazione.h"
#include "foundation/CatalogoImpostazioni.h"
#include "messaging/DataModuleSMS.h"

using namespace curavel;
using namespace curavel::test;

namespace {

class TestiSMS : public ConContesto {
protected:
    void SetUp() override { ApriContesto(); }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
};

TEST_F(TestiSMS, PromemoriaDalModello)
{
    const QString acuto(QChar(0x00B4));
    struct Caso {
        QString modello, nome, ora, atteso;
    } casi[] = {
        {"Gentile RAGSOC, appuntamento il DATAAPPUNTAMENTO alle ORAAPPUNTAMENTO", "Cliente Prova", "09:30:00",
         "Gentile Cliente Prova, appuntamento il 05/03/2024 alle 09:30"},
        // a tag twice, the lower-case word is no tag
        {"RAGSOC ragsoc RAGSOC ORAAPPUNTAMENTO", "Rossi", "9:5", "Rossi ragsoc Rossi 09:05"},
        // the acute accent of the template and of the name leaves as an apostrophe
        {"Caro RAGSOC, l" + acuto + "appuntamento", "D" + acuto + "Amico", "10:00", "Caro D'Amico, l'appuntamento"},
        // a name that holds a later tag gets it replaced too, in the given order
        {"RAGSOC", "Il DATAAPPUNTAMENTO", "08:00", "Il 05/03/2024"},
    };
    for (const Caso &c : casi) {
        imposta(Chiave::TestoSMS, c.modello);
        EXPECT_EQ(SMS(dm).ComponiTestoSMS("05/03/2024", c.ora, c.nome), c.atteso) << c.modello.toStdString();
    }
}

TEST_F(TestiSMS, PromemoriaSenzaModelloOOraNonValida)
{
    // an empty template gives an empty text and does not look at the time
    EXPECT_EQ(SMS(dm).ComponiTestoSMS("05/03/2024", "non un'ora", "Rossi"), QString());
    imposta(Chiave::TestoSMS, "alle ORAAPPUNTAMENTO");
    EXPECT_THROW(SMS(dm).ComponiTestoSMS("05/03/2024", "25:99", "Rossi"), std::invalid_argument);
    EXPECT_THROW(SMS(dm).ComponiTestoSMS("05/03/2024", "", "Rossi"), std::invalid_argument);
}

TEST_F(TestiSMS, RichiamoTieneGliAccenti)
{
    const QString acuto(QChar(0x00B4));
    EXPECT_EQ(SMS(dm).ComponiTestoRichiami("Controllo", "Dr. Bianchi"), QString());
    imposta(Chiave::TestoRichiamiSMS, "E" + acuto + " ora di NOMEVISITA con NOMEPROFESSIONISTA (NOMEVISITA)");
    EXPECT_EQ(SMS(dm).ComponiTestoRichiami("Controllo", "Dr. D" + acuto + "Angelo"),
              "E" + acuto + " ora di Controllo con Dr. D" + acuto + "Angelo (Controllo)");
}

TEST(NumeriSMS, PuliziaNumeroEPrefisso)
{
    const struct {
        const char *numero, *atteso;
    } numeri[] = {
        {"0331 123 45 67", "3311234567"},
        {"0039 333 1234567", "0393331234567"},
        {"+39 333-1234567", "393331234567"},
        {"", ""},
        {"0", ""},
        {"333/12.34 ab", "3331234"},
    };
    for (const auto &c : numeri)
        EXPECT_EQ(TDataModuleSMS::PuliziaNumeroCell(c.numero), QString(c.atteso)) << c.numero;
    const struct {
        const char *prefisso, *atteso;
    } prefissi[] = {{"+39", "39"}, {"0039", "0039"}, {"+-()", ""}, {"", ""}};
    for (const auto &c : prefissi)
        EXPECT_EQ(TDataModuleSMS::PuliziaPrefissoCell(c.prefisso), QString(c.atteso)) << c.prefisso;
}

TEST(EsitoSMS, VerdettoSullaRisposta)
{
    using E = EsitoInvioSMS;
    const struct {
        const char *risposta;
        E::Genere genere;
        const char *testo;
    } casi[] = {
        {"{}", E::Effettuato, "invio effettuato"},
        {R"({"id":"123","errormsg":"case differs"})", E::Effettuato, "invio effettuato"},
        {R"({"errorMsg":"credito esaurito"})", E::Fallito, R"(invio fallito ("credito esaurito"))"},
        {"", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        {"<html>502 Bad Gateway</html>", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        {R"({"errorMsg":"troncato")", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        // JSON that is no object
        {R"(["errorMsg"])", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        {R"("errorMsg")", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        {"42", E::NonRiconosciuto, "Esito invio non riconosciuto"},
        // an errorMsg that is no text still tells a failure
        {R"({"errorMsg":42})", E::Fallito, R"(invio fallito ("42"))"},
        {R"({"errorMsg":null})", E::Fallito, R"(invio fallito ("null"))"},
        {R"({"errorMsg":{"codice":7}})", E::Fallito, R"(invio fallito ("{"codice":7}"))"},
    };
    for (const auto &c : casi) {
        const E e = TDataModuleSMS::EsitoInvio(QString::fromUtf8(c.risposta));
        EXPECT_EQ(e.genere, c.genere) << c.risposta;
        EXPECT_EQ(e.Testo(), QString::fromUtf8(c.testo)) << c.risposta;
    }
    EXPECT_EQ(TDataModuleSMS::EsitoInvio(R"({"errorMsg":"no"})").Testo("Invio fallito"), R"(Invio fallito ("no"))");
}

} // namespace
