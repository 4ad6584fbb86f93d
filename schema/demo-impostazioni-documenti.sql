-- Demo installation: the practice's fiscal code beside its VAT number, and how
-- an invoice goes out by mail: the name of its PDF, the subject and the text
-- of the mail, sent by the report engine itself.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'CodiceFiscaleDitta', '03456780240');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PDFTmpFattureFile', 'Fattura.pdf');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PDFTmpFattureOggettoMail', 'Fattura dello Studio Medico Demo');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PDFTmpFattureCorpoMail', 'Gentile cliente,
in allegato la fattura della prestazione.
Cordiali saluti');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AppInvioMail', '0');
