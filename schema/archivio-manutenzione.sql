-- Main archive: the internal documents of a document are those of its date
-- whose number starts with its own; the check of shared invoices looks them up
-- once per document.
CREATE INDEX FATTURE_DATA_NFATTURA ON FATTURE (DATAFATTURA, NFATTURA);
CREATE INDEX PREFATT_DATA_NFATTURA ON PREFATT (DATAFATTURA, NFATTURA);
CREATE INDEX FATTUR2_DATA_NFATTURA ON FATTUR2 (DATAFATTURA, NFATTURA);
