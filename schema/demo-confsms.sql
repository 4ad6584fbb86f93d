-- Demo installation: the SMS configuration filled in, the list's site and the
-- gateway's parameters, so that both pages of "Configurazione sms" show a
-- practice's values on reserved names that never reach a real server (the way
-- stays the site's list, as the reminders use it). The secrets (the
-- gateway's AuthSecretSMS, the site's PwdFTP) are no rows of TABX: the host
-- writes them through the settings' store as it lays out the demo.
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'MittenteSMS', 'segreteria@studiodemo.example');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'OggettoSMS', 'Promemoria Studio Medico Demo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'SuffissoHostingSMS', 'studiodemo');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'DestinazFileSMS', '/sms/in');
INSERT INTO TABX (CODICE, NOME, MEMO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AcqFileSMS', 'www.studiodemo.example/sms/acquisisci.php');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'NomeMittenteSMS', 'StudioDemo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AuthKeySMS', 'studiodemo-demo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'HostHttpFTP', 'www.studiodemo.example');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'HostFTP', 'ftp.studiodemo.example');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'UserFTP', 'studiodemo');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'TipoFTP', '0');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'PassivoFTP', '1');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'DirFTP', '/www');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'WwwDirFTP', '/');
INSERT INTO TABX (CODICE, NOME, TESTO) VALUES (GEN_ID(CODICETABXCOUNTER, 1), 'AbilitaPHPFTP', '1');
