-- Main archive: the recalls of the patients (kind, dates, patient,
-- professional, service, state, the suggested and the sent text, the
-- contacts they go to, and the launch a migrated recall came from). Codes and
-- names take the widths of the tables they are copied from: CLIENTI, PROFAPP
-- and PROFESS, PRESTAZ.
ALTER TABLE RICHIAMI
  ADD DATACREAZIONE         DATE,
  ADD DATARICHIAMO          DATE,
  ADD DATAINVIO             DATE,
  ADD TIPOINVIO             VARCHAR(20),
  ADD CODICECLIENTE         VARCHAR(10),
  ADD NOMECLIENTE           VARCHAR(64),
  ADD CODICEPROFESSIONISTA  VARCHAR(10),
  ADD NOMEPROFESSIONISTA    VARCHAR(64),
  ADD CODICEPRESTAZIONE     VARCHAR(10),
  ADD NOMEPRESTAZIONE       VARCHAR(50),
  ADD STATUS                VARCHAR(20),
  ADD TESTOSUGGERITO        BLOB SUB_TYPE 1,
  ADD TESTOINVIATO          BLOB SUB_TYPE 1,
  ADD NUMCELL               VARCHAR(15),
  ADD NUMTEL                VARCHAR(15),
  ADD EMAIL                 VARCHAR(128),
  ADD IDLANCIO              VARCHAR(20),
  ADD TITOLOLANCIO          VARCHAR(100);
CREATE GENERATOR IDRICHIAMICOUNTER;
-- a client's recalls
CREATE INDEX RICHIAMI_CLIENTE ON RICHIAMI (CODICECLIENTE);
-- the send page's filter: recall dates and state
CREATE INDEX RICHIAMI_DATARICHIAMO ON RICHIAMI (DATARICHIAMO);
CREATE INDEX RICHIAMI_STATUS ON RICHIAMI (STATUS);
