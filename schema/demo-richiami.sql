-- Demo installation: recalls in each state and kind, some to be signalled in
-- the coming weeks.
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, CODICEPROFESSIONISTA,
                      NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO, NUMCELL, EMAIL)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 180, CURRENT_DATE + 7, 'SMS', '000001', 'ROSSI MARIO', 'BIANCHI',
          'Dott. Luca Bianchi', 'CTRORT', 'Visita ortopedica di controllo', 'DA SEGNALARE',
          'È tempo della sua visita di controllo ortopedico con il Dott. Bianchi: ci chiami per fissarla. Studio Medico Demo',
          '347 2345678', NULL);
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, CODICEPROFESSIONISTA,
                      NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO, NUMCELL, EMAIL)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 90, CURRENT_DATE + 10, 'MAIL', '000002', 'ESPOSITO GIULIA',
          'VERDI', 'Dott.ssa Anna Verdi', 'CTRINT', 'Visita internistica di controllo', 'DA SEGNALARE',
          'Gentile signora Esposito, è l´ora della sua visita internistica di controllo. Studio Medico Demo',
          '333 1122334', 'giulia.esposito@esempio.it');
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, CODICEPROFESSIONISTA,
                      NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO, NUMTEL)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 60, CURRENT_DATE + 14, 'TELEFONATA', '000003',
          'RUSSO FRANCESCO', 'VERDI', 'Dott.ssa Anna Verdi', 'ECOADD', 'Ecografia addome completo', 'DA SEGNALARE',
          'Telefonare per l´ecografia di controllo', '0444 123456');
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE,
                      CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS,
                      TESTOSUGGERITO, TESTOINVIATO, NUMCELL)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 200, CURRENT_DATE - 5, CURRENT_DATE - 12, 'SMS', '000004',
          'FERRARI CHIARA', 'BIANCHI', 'Dott. Luca Bianchi', 'VISORT', 'Visita ortopedica', 'SEGNALATO',
          'È tempo della sua visita ortopedica con il Dott. Bianchi. Studio Medico Demo',
          'È tempo della sua visita ortopedica con il Dott. Bianchi. Studio Medico Demo', '348 9988776');
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, DATAINVIO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE,
                      CODICEPROFESSIONISTA, NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS,
                      TESTOSUGGERITO, NUMCELL)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 240, CURRENT_DATE - 20, CURRENT_DATE - 30, 'SMS', '000005',
          'ROMANO ALESSANDRO', 'VERDI', 'Dott.ssa Anna Verdi', 'VISINT', 'Visita internistica', 'VISITA PRENOTATA',
          'È tempo della sua visita internistica. Studio Medico Demo', '349 5544332');
INSERT INTO RICHIAMI (ID, DATACREAZIONE, DATARICHIAMO, TIPOINVIO, CODICECLIENTE, NOMECLIENTE, CODICEPROFESSIONISTA,
                      NOMEPROFESSIONISTA, CODICEPRESTAZIONE, NOMEPRESTAZIONE, STATUS, TESTOSUGGERITO)
  VALUES (GEN_ID(IDRICHIAMICOUNTER, 1), CURRENT_DATE - 365, CURRENT_DATE - 40, 'LETTERA', '000006', 'COLOMBO SOFIA',
          'BIANCHI', 'Dott. Luca Bianchi', 'INFILT', 'Infiltrazione articolare', 'VISITA EFFETTUATA',
          'Lettera di richiamo per il ciclo di infiltrazioni');

-- The appointment reminders: one agenda client has refused them, so that
-- "Solo con consensi" and "Tutti" preview different rows.
UPDATE CLIENTI SET CONSENSO2AVVISOVISITE = '0' WHERE CODICE = '000007';
