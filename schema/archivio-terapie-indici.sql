-- Main archive: indexes the clinical records need on tables of other areas.

-- whether an invoice bills a plan, and the plan's invoiced total, are asked
-- by plan: without it every plan shown would read the whole FATTURE
CREATE INDEX FATTURE_PIANOTERAPIE ON FATTURE (PIANOTERAPIE);
