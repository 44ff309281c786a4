-- Codes longer than their columns name no site or company: nothing to prepare
-- (instead of a "value too long" error from comparing them with the columns).
create or replace function pnmrfin(p_mid text, p_comcode text, p_date text, p_scode text, p_start text)
    returns integer
    language sql
    set search_path = pg_catalog, public
as $$
    select pomini_attach_reads(p_mid, case when length(p_comcode) > 2 then '' else p_comcode end,
                               p_date, case when length(p_scode) > 10 then '' else p_scode end,
                               p_start, false)
$$;

create or replace function pnmrfinzzz(p_mid text, p_comcode text, p_date text, p_scode text, p_start text)
    returns integer
    language sql
    set search_path = pg_catalog, public
as $$
    select pomini_attach_reads(p_mid, case when length(p_comcode) > 2 then '' else p_comcode end,
                               p_date, case when length(p_scode) > 10 then '' else p_scode end,
                               p_start, true)
$$;
