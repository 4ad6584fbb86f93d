// The list file of the web site, compared byte for byte: code page 1252,
// CR LF, seven lines a message, the accents as each caller wants them, and
// the characters that would break the XML written as entities.
#include <gtest/gtest.h>

#include "Installazione.h"
#include "Servizi.h"
#include "foundation/CatalogoImpostazioni.h"
#include "messaging/DataModuleSMS.h"

using namespace curavel;
using namespace curavel::test;

namespace {

// U+00B4, the accent stored in place of an apostrophe; in the file it is the single byte 0xB4.
const QString Acuto(QChar(0x00B4));

// Fixture with the settings that go into every message of the list: sender, subject, prefix and
// suffix. Three of them hold the accent, so each test shows where it is turned back into an
// apostrophe and where it stays.
class ListaSMS : public ConContesto {
protected:
    QString cartella;
    void SetUp() override
    {
        ApriContesto();
        cartella = inst.temp + "esporta/";
        QDir().mkpath(cartella);
        imposta(Chiave::MittenteSMS, "sms@studio" + Acuto + "rossi.it");
        imposta(Chiave::OggettoSMS, "Promemoria dell" + Acuto + "appuntamento");
        imposta(Chiave::PrefissoSMS, "+39");
        imposta(Chiave::SuffissoHostingSMS, "studio" + Acuto + "rossi");
        imposta(Chiave::DirectoryEsportazioneSMS, cartella);
    }
    void imposta(Chiave k, const QString &v) { ASSERT_TRUE(Impostazione::Scrivi(dm->TabX(), k, v)); }
    // Each entry is text, name and number. The first tries è, € and an "&" in the name, the second
    // the signs "<", ">" and the double quote, which would otherwise end a tag or an attribute.
    const QList<MessaggioLista> messaggi{
        {"Gentile D" + Acuto + "Amico, l" + Acuto + "appuntamento è alle 09:30 (5€)", "D" + Acuto + "Amico & figli",
         "3331234567"},
        {"Tra <b> e \"c\" > 2", "Bianchi", "3339876543"},
    };
};

TEST_F(ListaSMS, PromemoriaConGliApostrofi)
{
    const QString file = SMS(dm).GeneraXMLInvio(messaggi, TDataModuleSMS::TestiLista::Restituiti);
    EXPECT_EQ(file, cartella + "lista.xml");
    // With Restituiti the sender, subject, text and name get a real apostrophe, while the suffix
    // keeps its byte 0xB4. The letter è is the single byte 0xE8 and the euro sign 0x80, so the
    // comparison has to be made on bytes, not on decoded text.
    const QByteArray atteso = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                              "<lista>\r\n"
                              "<messaggio tipo=\"sms\" from=\"sms@studio'rossi.it\">\r\n"
                              "<oggetto>Promemoria dell'appuntamento</oggetto>\r\n"
                              "<testo>Gentile D'Amico, l'appuntamento \xE8 alle 09:30 (5\x80)</testo>\r\n"
                              "<contatti prefisso=\"+39\" suffisso=\"studio\xB4rossi\">\r\n"
                              "<contatto nome=\"D'Amico &amp; figli\">3331234567</contatto>\r\n"
                              "</contatti>\r\n"
                              "</messaggio>\r\n"
                              "<messaggio tipo=\"sms\" from=\"sms@studio'rossi.it\">\r\n"
                              "<oggetto>Promemoria dell'appuntamento</oggetto>\r\n"
                              "<testo>Tra &lt;b&gt; e &quot;c&quot; &gt; 2</testo>\r\n"
                              "<contatti prefisso=\"+39\" suffisso=\"studio\xB4rossi\">\r\n"
                              "<contatto nome=\"Bianchi\">3339876543</contatto>\r\n"
                              "</contatti>\r\n"
                              "</messaggio>\r\n"
                              "</lista>\r\n";
    EXPECT_EQ(LeggiFile(file), atteso);
    // Two opening lines, seven for each of the two messages and one closing line: 2 + 14 + 1 = 17.
    EXPECT_EQ(LeggiFile(file).count("\r\n"), 17);
}

TEST_F(ListaSMS, RichiamiComeMemorizzati)
{
    SMS(dm).GeneraXMLInvio({{"L" + Acuto + "ora", "D" + Acuto + "Amico", "+39 333-123"}},
                           TDataModuleSMS::TestiLista::ComeMemorizzati);
    // Some literals are split right after \xB4 because a hex escape takes every hex digit that
    // follows: joined to "appuntamento" or "Amico" it would swallow the "a" or "A" as well. With
    // ComeMemorizzati the accents stay as stored, and the number keeps its plus, space and hyphen.
    EXPECT_EQ(LeggiFile(cartella + "lista.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                                                 "<lista>\r\n"
                                                 "<messaggio tipo=\"sms\" from=\"sms@studio\xB4rossi.it\">\r\n"
                                                 "<oggetto>Promemoria dell\xB4"
                                                 "appuntamento</oggetto>\r\n"
                                                 "<testo>L\xB4ora</testo>\r\n"
                                                 "<contatti prefisso=\"+39\" suffisso=\"studio\xB4rossi\">\r\n"
                                                 "<contatto nome=\"D\xB4"
                                                 "Amico\">+39 333-123</contatto>\r\n"
                                                 "</contatti>\r\n"
                                                 "</messaggio>\r\n"
                                                 "</lista>\r\n");
}

TEST_F(ListaSMS, RiscrittaInteraONienteAffatto)
{
    SMS(dm).GeneraXMLInvio(messaggi, TDataModuleSMS::TestiLista::Restituiti);
    // An empty list still writes a file, with the lista element and nothing in it. It replaces the
    // two messages written just before, so nothing of an earlier list is left to be sent again.
    SMS(dm).GeneraXMLInvio({}, TDataModuleSMS::TestiLista::Restituiti);
    EXPECT_EQ(LeggiFile(cartella + "lista.xml"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n<lista>\r\n</lista>\r\n");
    // a folder that is not there: an error, and no file anywhere
    imposta(Chiave::DirectoryEsportazioneSMS, inst.temp + "manca/");
    // The missing folder is not created on the way: the call throws, so the caller cannot take the
    // old list for a new one.
    EXPECT_THROW(SMS(dm).GeneraXMLInvio(messaggi, TDataModuleSMS::TestiLista::Restituiti), std::runtime_error);
    EXPECT_FALSE(QFile::exists(inst.temp + "manca/lista.xml"));
}

} // namespace
