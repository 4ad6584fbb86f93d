-- Main archive: the recalls the agenda inserts for the patient of an
-- appointment (kind, dates, patient, professional, service, state, the
-- suggested text and the mobile number it goes to).
ALTER TABLE RICHIAMI
  ADD DATACREAZIONE         DATE,
  ADD DATARICHIAMO          DATE,
  ADD TIPOINVIO             VARCHAR(20),
  ADD CODICECLIENTE         VARCHAR(10),
  ADD NOMECLIENTE           VARCHAR(64),
  ADD CODICEPROFESSIONISTA  VARCHAR(10),
  ADD NOMEPROFESSIONISTA    VARCHAR(64),
  ADD CODICEPRESTAZIONE     VARCHAR(10),
  ADD NOMEPRESTAZIONE       VARCHAR(50),
  ADD STATUS                VARCHAR(20),
  ADD TESTOSUGGERITO        BLOB SUB_TYPE 1,
  ADD NUMCELL               VARCHAR(15);
CREATE GENERATOR IDRICHIAMICOUNTER;
-- a client's recalls
CREATE INDEX RICHIAMI_CLIENTE ON RICHIAMI (CODICECLIENTE);
