-- pnmrfinzzz(member, company, date, site, start): face-tablet reads.
-- Rules: as pnmrfin, for reads with card "ZZZZZZZZ" whose remark field 7 is
-- "M" (field 6 = the worker's card code) or "J" (field 6 = the worker's number
-- without "-"). The daily rows carry the card "ZZZZZZZZ". Low-recognition reads
-- (field 3 "N") count like any other: the worker confirmed who he is.
create or replace function pnmrfinzzz(p_mid text, p_comcode text, p_date text, p_scode text, p_start text)
    returns integer
    language sql
    set search_path = pg_catalog, public
as $$
    select pomini_attach_reads(p_mid, case when length(p_comcode) > 2 then '' else p_comcode end,
                               p_date, case when length(p_scode) > 10 then '' else p_scode end,
                               p_start, true)
$$;

revoke all on function pnmrfinzzz(text, text, text, text, text) from public;
grant execute on function pnmrfinzzz(text, text, text, text, text) to pomini_members;
comment on function pnmrfinzzz(text, text, text, text, text) is
'pnmrfinzzz(member, company, date, site, start): as pnmrfin for face-tablet reads (card '
'ZZZZZZZZ; remark field 7 M = field 6 is the worker''s card, J = his number without "-"). '
'The daily rows carry the card ZZZZZZZZ.';
