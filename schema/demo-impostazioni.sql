-- Demo installation: a few general settings, so that the settings window opens
-- with its pages filled (working hours, agenda colours, a base folder for the
-- invoice PDFs). Keys another demo file already stores (the professionals of
-- the daily print, the F7 choice) are left to it: one row per key.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OraInizioDefault', '08:30');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OraFineDefault', '19:30');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AttivaLineaPreFatture', '1');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ColoreFerie', '65535');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'ColoreFerieRig', 'R');
INSERT INTO PERCORSIBASE (ID, DESCRIZIONE, PERCORSO) VALUES (1, 'Documenti PDF', '/tmp');
