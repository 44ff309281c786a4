-- One worker to site p_scode, with its move and history rows, whole or not
-- at all; the number of workers moved (0 or 1).
create or replace function pomini_move_worker(p_comcode text, p_juno text, p_scode text,
                                              p_user text, p_ip text) returns integer
    language plpgsql volatile security definer
    set search_path = pg_catalog, public
as $$
declare
    me varchar := pomini_mid();
    v_site text := coalesce(current_setting('pomini.site', true), '');
    v_user text := coalesce(nullif(current_setting('pomini.user', true), ''), p_user);
    n integer;
begin
    if me is null then
        raise exception 'no member session' using errcode = '42501';
    end if;
    if v_site <> '' and p_scode is distinct from v_site then
        raise exception 'workers move to the user''s own site only' using errcode = '42501';
    end if;
    insert into labormove (member_mid, lmcomcode, lmuid, lmljuno, lmnal, lmpscode, lmnscode, lmip,
                           lmsecno, lmdumy)
    select member_mid, lcomcode, v_user, ljuno, to_char(localtimestamp, 'YYYYMMDD HH24:MI:SS'),
           lscode, p_scode, p_ip, lsecno, ldumy
    from labor where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    insert into history (member_mid, hcomcode, hjuno, hnal, hchk, hscode, hsucode, hccode, hocode,
                         hdt, hmupr, hupr, hsecno, hdumy)
    select member_mid, lcomcode, ljuno, to_char(localtimestamp, 'YYYYMMDD'), '2', p_scode, lsucode,
           lccode, locode, ldt, lmupr, lupr, lsecno, ldumy
    from labor where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    update labor set lscode = p_scode, laboruse = '', rfcode = ''
    where member_mid = me and lcomcode = p_comcode and ljuno = p_juno;
    get diagnostics n = row_count;
    return n;
end
$$;

revoke all on function pomini_move_worker(text, text, text, text, text) from public;
grant execute on function pomini_move_worker(text, text, text, text, text) to pomini_members;
