-- The client of a therapy plan and its state (2 = closed): the clients
-- registry refuses to delete a client that a plan still names.
ALTER TABLE TERAPIE ADD CLIENTE VARCHAR(10);
ALTER TABLE TERAPIE ADD STATUS SMALLINT;
CREATE INDEX TERAPIE_CLIENTE ON TERAPIE (CLIENTE);
