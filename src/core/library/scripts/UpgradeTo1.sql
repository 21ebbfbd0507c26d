/* Library version 1: match keys of papers (the DOI and title as compared when records of one paper meet), */
/* the file-name lookup, and the seeded styles' templates for every publication type. */
ALTER TABLE PAPERS ADD DOIKEY VARCHAR(250);
--@@
ALTER TABLE PAPERS ADD TITLEKEY VARCHAR(250);
--@@
CREATE INDEX PAPERS_DOIKEY ON PAPERS (DOIKEY);
--@@
CREATE INDEX PAPERS_TITLEKEY ON PAPERS (TITLEKEY);
--@@
CREATE INDEX PAPERS_FILENAME ON PAPERS (FILENAME);
--@@
/* A seeded style gets its new templates only while it still holds exactly its three seeded ones: */
/* a style the user changed is left as it is. */
INSERT INTO TemplFields (TID, TTYPE, TVALUE)
SELECT t.ID, n.TTYPE, n.TVALUE FROM Templates t CROSS JOIN (
    SELECT CAST('C' AS CHAR(1)) AS TTYPE, CAST('%fn, %pt, in: %pb[, %cy] (%jy) %ps-%pe.' AS VARCHAR(250)) AS TVALUE FROM RDB$DATABASE
    UNION ALL SELECT 'D', '%fn, %pt, Dissertation (%jy).' FROM RDB$DATABASE
    UNION ALL SELECT 'P', '%fn, %pt, Patent (%jy).' FROM RDB$DATABASE) n
WHERE t.Title = 'Thin Solid Films'
  AND (SELECT COUNT(*) FROM TemplFields f WHERE f.TID = t.ID) = 3
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'J' AND f.TVALUE = '%fn, %ja %jv [(%ji)] (%jy) %pe.')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'B' AND f.TVALUE = '%fn. %pt, %pb %cy (%jy)')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'O' AND f.TVALUE = '%fn, %pt. %ja [%jv] %ps-%pe (%jy)')
--@@
INSERT INTO TemplFields (TID, TTYPE, TVALUE)
SELECT t.ID, n.TTYPE, n.TVALUE FROM Templates t CROSS JOIN (
    SELECT CAST('C' AS CHAR(1)) AS TTYPE, CAST('%fn, %pt, in: %pb[, %cy] (%jy) %ps.' AS VARCHAR(250)) AS TVALUE FROM RDB$DATABASE
    UNION ALL SELECT 'D', '%fn, %pt, Dissertation (%jy).' FROM RDB$DATABASE
    UNION ALL SELECT 'P', '%fn, %pt, Patent (%jy).' FROM RDB$DATABASE) n
WHERE t.Title = 'Surface and Coatings Technology'
  AND (SELECT COUNT(*) FROM TemplFields f WHERE f.TID = t.ID) = 3
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'J' AND f.TVALUE = '%fn, %pt, %ja %jv (%jy) %ps.')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'B' AND f.TVALUE = '%fn. %pt, %pb %cy (%jy)')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'O' AND f.TVALUE = '%fn, %pt. %ja [%jv] %ps-%pe (%jy)')
--@@
INSERT INTO TemplFields (TID, TTYPE, TVALUE)
SELECT t.ID, n.TTYPE, n.TVALUE FROM Templates t CROSS JOIN (
    SELECT CAST('C' AS CHAR(1)) AS TTYPE, CAST('%ln: %pt. In: %pb[, %cy], %ps-%pe (%jy)' AS VARCHAR(250)) AS TVALUE FROM RDB$DATABASE
    UNION ALL SELECT 'D', '%ln: %pt. Dissertation (%jy)' FROM RDB$DATABASE
    UNION ALL SELECT 'P', '%ln: %pt. Patent (%jy)' FROM RDB$DATABASE) n
WHERE t.Title = 'Tribology International'
  AND (SELECT COUNT(*) FROM TemplFields f WHERE f.TID = t.ID) = 3
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'J' AND f.TVALUE = '%ln: %pt. %ja %jv, %ps-%pe (%jy)')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'B' AND f.TVALUE = '%fn: %pt, %jt, %ja (%jy)')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'O' AND f.TVALUE = '%ln: %pt. %ja [%jv] %ps-%pe (%jy)')
--@@
INSERT INTO TemplFields (TID, TTYPE, TVALUE)
SELECT t.ID, n.TTYPE, n.TVALUE FROM Templates t CROSS JOIN (
    SELECT CAST('C' AS CHAR(1)) AS TTYPE, CAST('%ld. %pt. In: %pb; %jy. p. %ps-%pe.' AS VARCHAR(250)) AS TVALUE FROM RDB$DATABASE
    UNION ALL SELECT 'D', '%ld. %pt. Dissertation; %jy.' FROM RDB$DATABASE
    UNION ALL SELECT 'P', '%ld. %pt. Patent; %jy.' FROM RDB$DATABASE) n
WHERE t.Title = 'Carbon'
  AND (SELECT COUNT(*) FROM TemplFields f WHERE f.TID = t.ID) = 3
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'J' AND f.TVALUE = '%ld. %pt. %jd %jy; \b %jv\b0[(%ji)]:%ps-%pe.')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'B' AND f.TVALUE = '%ld. %pt. %cy: %pb; %jy.')
  AND EXISTS (SELECT 1 FROM TemplFields f WHERE f.TID = t.ID AND f.TTYPE = 'O' AND f.TVALUE = '%ln: %pt. %ja [%jv] %ps-%pe (%jy)')
