-- Day preparation: terminal reads (pomini_term, through the member's own link)
-- become the day's arrival rows (pliworkday) and departure rows (ploworkday).
--
-- Check states of a read: empty/null or "5".."8" = not attached yet (pending);
-- "1" = attached by these functions; "2" = checked by a user; "3" = chosen by a
-- user for a worker's day. Only pending reads are ever taken, and every read
-- taken is marked "1", so a second call finds nothing new to do.

-- One terminal read as the functions below handle it.
create type pomini_term_read as (
    kind text,        -- 'I' arrival read (plrfin), 'O' departure read (plrfout)
    card text,        -- card code as read ("ZZZZZZZZ" for a face-tablet read)
    bigo text,        -- terminal remark
    matchkey text,    -- the worker's card code, or his number without "-" (kind 'J')
    matchkind text,   -- 'M' card code, 'J' worker number
    at timestamp,     -- time of the read
    pic bytea,        -- photo (only fetched for pending reads)
    regdate timestamp,
    chk text,         -- check state, trimmed ('' for null)
    juno text,        -- the worker the read belongs to (null: unregistered)
    sucode text,
    ccode text,
    ocode text
);
