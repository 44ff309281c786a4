-- The first statement of the statement screen's save of one statement row:
-- takes that row (workmon) for the save's transaction, so that a run of the
-- site-month started meanwhile waits at its delete until the save is done,
-- and checks that no run rebuilt the month since the edit panel read the days
-- (p_seen: the run's stamp then, as runRecord gives it, '' without a run).
-- A run in progress when the save starts holds the row (its delete); the
-- save waits for it and then finds the row gone or the stamp changed. Either
-- way: no_data_found (P0002), nothing written, and the screen says so.
create or replace function pomini_wagerun_hold(p_comcode text, p_nal text, p_juno text,
                                               p_scode text, p_sucode text, p_ccode text,
                                               p_ocode text, p_month text, p_seen text)
    returns void
    language plpgsql
    set search_path = pg_catalog, public
    set lock_timeout = '20s'
as $$
declare
    v_at text;
begin
    perform 1 from workmon
     where member_mid = pomini_mid() and wmcomcode = p_comcode and wmnal = p_nal
       and wmjuno = p_juno and wmscode = p_scode and wmsucode = p_sucode
       and wmccode = p_ccode and wmocode = p_ocode
     for update;
    if not found then
        raise exception 'the statement row was rebuilt' using errcode = 'P0002';
    end if;
    select to_char(wrat, 'YYYY-MM-DD HH24:MI:SS.US') into v_at from wagerun
     where member_mid = pomini_mid() and wrcomcode = p_comcode and wrscode = p_scode
       and wrmonth = p_month;
    if coalesce(v_at, '') <> coalesce(p_seen, '') then
        raise exception 'the statement rows were rebuilt' using errcode = 'P0002';
    end if;
end
$$;

revoke all on function pomini_wagerun_hold(text, text, text, text, text, text, text, text, text)
    from public;
grant execute on function pomini_wagerun_hold(text, text, text, text, text, text, text, text, text)
    to pomini_members;
