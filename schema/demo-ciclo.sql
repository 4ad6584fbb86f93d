-- Demo installation: a cycle of physiotherapy sessions of one patient, one a
-- day at 16:00 in the gym from today on and none invoiced yet, for the cycle
-- invoicing; the room occupancy shows them in the gym's row.
UPDATE AGERIG SET CODICEPRESTAZIONE = 'FISIO', CODICECLIENTE = '000005', COGNOMENOME = 'ROMANO ALESSANDRO',
                  NOTE = NULL, TIPOPRESTAZIONE = NULL
  WHERE ORA = '16:00' AND DATA BETWEEN CURRENT_DATE AND CURRENT_DATE + 6
    AND IDSCHEDA IN (SELECT ID FROM AGETEST WHERE CODICEPROFESSIONISTA = 'FISIO1');
